// Shader description files, the process-wide shader tables and the assembly of stage sources
// (no GL): parsing rules and errors, macros, enciphered twins, constants and includes.
#include "scene/ShaderGlobals.h"
#include "scene/ShaderInfo.h"
#include "scene/ShaderProgram.h"

#include "support/GemeloCifrado.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <sstream>

namespace {

using cuevora::test::TempDir;

// Every test starts and ends with no global constants, no lights and no forced program.
class ShaderTables : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        globalShaderConstants().clear();
        setAmbientDefaults();
        setShaderLights({});
        setForcedShaderProgram(-1);
    }

    // Writes `xml` as "d.shd" in the temporary folder and parses it.
    ShaderInfo parse(const std::string& xml) { return ShaderInfo(dir.write("d.shd", xml).string()); }
    // The text of the error that parsing `xml` raises, or "" when it parses.
    std::string parseError(const std::string& xml) {
        try {
            parse(xml);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    TempDir dir;
};

constexpr const char* kMinimal = R"(<shader name="m"><vertex file="m.vert"/><fragment file="m.frag"/></shader>)";

TEST_F(ShaderTables, AMinimalDescriptionTakesTheDefaultsAndJoinsPathsToItsFolder) {
    const ShaderInfo info = parse(kMinimal);
    EXPECT_EQ(info.name, "m");
    EXPECT_EQ(info.glslVersion, "120");
    EXPECT_FALSE(info.dyn_ilum);
    EXPECT_FALSE(info.shadows);
    EXPECT_FALSE(info.usesTime);
    EXPECT_EQ(info.vertexPath, dir.path().string() + "\\m.vert");
    EXPECT_EQ(info.fragmentPath, dir.path().string() + "\\m.frag");
    EXPECT_TRUE(info.geometryPath.empty());
    EXPECT_TRUE(info.vertexDefines.empty());
    EXPECT_TRUE(info.textureStages.empty());
}

TEST_F(ShaderTables, BooleanAttributesFollowTheIntegerAndWordRule) {
    struct Case {
        const char* text;
        BoolAttribute result;
        bool value;
    };
    const Case cases[] = {
        {"1", BoolAttribute::kSet, true},          {"2", BoolAttribute::kSet, true},
        {"true", BoolAttribute::kSet, true},       {"0", BoolAttribute::kSet, false},
        {"false", BoolAttribute::kSet, false},     {"-1", BoolAttribute::kNotBoolean, false},
        {"yes", BoolAttribute::kNotBoolean, false}, {"1x", BoolAttribute::kNotBoolean, false},
    };
    for (const Case& c : cases) {
        tinyxml2::XMLDocument doc;
        doc.Parse((std::string("<s flag=\"") + c.text + "\"/>").c_str());
        for (bool start : {false, true}) {
            bool value = start;
            EXPECT_EQ(parseBoolAttribute(*doc.RootElement(), "flag", value), c.result) << c.text;
            EXPECT_EQ(value, c.result == BoolAttribute::kSet ? c.value : start) << c.text;
        }
    }
    tinyxml2::XMLDocument doc;
    doc.Parse("<s/>");
    bool value = true;
    EXPECT_EQ(parseBoolAttribute(*doc.RootElement(), "flag", value), BoolAttribute::kAbsent);
    EXPECT_TRUE(value);

    const ShaderInfo lit = parse(R"(<shader name="l" dyn_ilum="true" shadows="3" glslVersion="130">
        <vertex file="v"/><fragment file="f"/></shader>)");
    EXPECT_TRUE(lit.dyn_ilum);
    EXPECT_TRUE(lit.shadows);
    EXPECT_EQ(lit.glslVersion, "130");
}

TEST_F(ShaderTables, StagesAndParametersTakeTheirTypesAndValues) {
    const ShaderInfo info = parse(R"(<shader name="p"><vertex file="v"/>
        <fragment file="f">
          <tstage name="colormap"/>
          <tstage name="env" type="samplerCube" desc="reflection" uvLayer="3"/>
          <tstage name="ramp" type="sampler1D" uvLayer=""/>
          <param name="weight" value="0.25"/>
          <param name="count" type="int" value="7"/>
          <param name="offset" type="vec2" value="1 2"/>
          <param name="tint" type="vec4" value="0.5"/>
          <param name="time" type="float" value="0"/>
        </fragment></shader>)");
    ASSERT_EQ(info.textureStages.size(), 3u);
    EXPECT_EQ(info.textureStages[0], (TextureStageDescription{"colormap", "", TextureStageDescription::kSampler2D, 1}));
    EXPECT_EQ(info.textureStages[1], (TextureStageDescription{"env", "reflection", TextureStageDescription::kSamplerCube, 3}));
    EXPECT_EQ(info.textureStages[2].samplerType, TextureStageDescription::kSampler1D);
    EXPECT_EQ(info.textureStages[2].uvLayer, 1);
    EXPECT_EQ(info.textureStages.capacity(), info.textureStages.size());

    ASSERT_EQ(info.params.size(), 5u);
    EXPECT_EQ(info.params[0].kind, ShaderParam::kFloat);
    EXPECT_FLOAT_EQ(info.params[0].values[0], 0.25f);
    EXPECT_EQ(info.params[1].kind, ShaderParam::kInt);
    EXPECT_FLOAT_EQ(info.params[1].values[0], 7.0f);
    EXPECT_EQ(info.params[2].kind, ShaderParam::kVec2);
    EXPECT_FLOAT_EQ(info.params[2].values[1], 2.0f);
    // A value with fewer numbers than its type gets 0 for the rest.
    EXPECT_EQ(info.params[3].kind, ShaderParam::kVec4);
    EXPECT_FLOAT_EQ(info.params[3].values[0], 0.5f);
    EXPECT_FLOAT_EQ(info.params[3].values[1], 0.0f);
    EXPECT_FLOAT_EQ(info.params[3].values[3], 0.0f);
    EXPECT_TRUE(info.usesTime);
}

TEST_F(ShaderTables, BadDescriptionsRaiseTheirParsingErrors) {
    const std::string path = (dir.path() / "d.shd").string();
    struct Case {
        const char* xml;
        std::string error;
    };
    const Case cases[] = {
        {R"(<shader name="b"><vertex file="v"/><fragment file="f"><tstage name="t" uvLayer="0"/></fragment></shader>)",
         "Error parsing fragment shader file: uvLayer < 1"},
        {R"(<shader name="b"><vertex file="v"/><fragment file="f"><tstage name="t" type="T"/></fragment></shader>)",
         "Error parsing fragment shader file: texture type \"T\" unsupported"},
        {R"(<shader name="b"><vertex file="v"/><fragment file="f"><param name="p" type="mat3"/></fragment></shader>)",
         "Error parsing fragment shader file: uniform type \"mat3\" unsupported"},
        {R"(<shader name="b"><macro>1</macro><vertex file="v"/><fragment file="f"/></shader>)",
         "Macro without attribute 'name'"},
        {R"(<shader name="b"><vertex file="v"/><fragment file="f"><macro/></fragment></shader>)",
         "Macro without attribute 'name'"},
        {R"(<shader name="b"><vertex file="v"><macro/></vertex><fragment file="f"/></shader>)",
         "Error parsing vertex shader file"},
        {R"(<shader name="b"><fragment file="f"/></shader>)", "Error parsing vertex shader file"},
        {R"(<shader name="b"><vertex/><fragment file="f"/></shader>)", "Error parsing vertex shader file"},
        {R"(<shader name="b"><vertex file="v"/></shader>)", "Error parsing fragment shader file"},
        {R"(<shader name="b"><vertex file="v"/><fragment/></shader>)", "Error parsing fragment shader file"},
        {R"(<shader name="b"><vertex file="v"/><fragment file="f"/><geometry/></shader>)",
         "Error parsing geometry shader file"},
        {R"(<shader><vertex file="v"/><fragment file="f"/></shader>)", "Error parsing " + path + " shader file"},
        {R"(<program name="b"/>)", "Error parsing " + path + " shader file"},
        {R"(<shader name="b"><vertex file="v"/>)", "Error parsing " + path + " shader file"},
        {"", "Error parsing " + path + " shader file"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseError(c.xml), c.error) << c.xml;
}

TEST_F(ShaderTables, MacrosGoToTheirStagesAndAGeometryFileAddsItsMacroLast) {
    const ShaderInfo info = parse(R"(<shader name="g">
        <macro name="ALL">1</macro>
        <vertex file="v"><macro name="V_ONLY"/><include file="a.glsl"/><include file=""/></vertex>
        <fragment file="f"><macro name="F_ONLY">x y</macro></fragment>
        <geometry file="g.geom"><include file="b.glsl"/><macro name="IGNORED"/></geometry>
      </shader>)");
    const ShaderDefine all{ShaderDefine::kMacro, "ALL", "1"};
    const ShaderDefine enabled{ShaderDefine::kMacro, "GEOMETRY_SHADER_ENABLED", ""};
    EXPECT_EQ(info.vertexDefines, (std::vector<ShaderDefine>{all, {ShaderDefine::kMacro, "V_ONLY", ""}, enabled}));
    EXPECT_EQ(info.fragmentDefines, (std::vector<ShaderDefine>{all, {ShaderDefine::kMacro, "F_ONLY", "x y"}, enabled}));
    EXPECT_EQ(info.geometryDefines, (std::vector<ShaderDefine>{all}));
    EXPECT_EQ(info.vertexIncludes, (std::vector<std::string>{"a.glsl"}));
    EXPECT_EQ(info.geometryIncludes, (std::vector<std::string>{"b.glsl"}));
    EXPECT_EQ(info.geometryPath, dir.path().string() + "\\g.geom");
}

TEST_F(ShaderTables, AnEncipheredTwinStandsInForTheDescription) {
    dir.write("solo.shdx", cuevora::test::cifrarGemelo(kMinimal));
    const ShaderInfo plain((dir.path() / "solo.shd").string());
    EXPECT_EQ(plain.name, "m");
    const ShaderInfo twin((dir.path() / "solo.shdx").string());
    EXPECT_EQ(twin.name, "m");

    const std::string missing = (dir.path() / "nada.shdx").string();
    try {
        ShaderInfo info(missing);
        FAIL() << "a missing twin parsed";
    } catch (const ExceptionParsing& e) {
        EXPECT_EQ(std::string(e.what()), "Error parsing " + missing + "x shader file");
    }
    EXPECT_THROW(ShaderInfo((dir.path() / "nada.shd").string()), ExceptionParsing);
}

TEST_F(ShaderTables, TheProcessWideTablesExistBeforeAnyBuild) {
    initShaderTables();
    const std::pair<const char*, int> types[] = {{"float", 0}, {"int", 1}, {"vec2", 2}, {"vec3", 3}, {"vec4", 4}};
    for (const auto& [name, kind] : types) EXPECT_EQ(uniformTypeFromName(name), kind) << name;
    EXPECT_EQ(uniformTypeFromName("mat4"), -1);
    EXPECT_EQ(uniformTypeFromName(""), -1);

    const std::vector<ShaderDefine>& defaults = defaultShaderConstants();
    ASSERT_EQ(defaults.size(), 4u);
    const char* names[] = {"AMBIENT", "AMBIENT_TABLE", "CLOTH_COLOR", "clothTopColor"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(defaults[i].name, names[i]);
        EXPECT_EQ(defaults[i].kind, ShaderDefine::kVec3);
        EXPECT_EQ(defaults[i].value, " = vec3(0.5);");
    }
    EXPECT_STREQ(kGammaLightmapsDefine, "USE_GAMMA_SPACE_IN_LIGHTMAPS");
    EXPECT_EQ(forcedShaderProgram(), -1);
}

TEST_F(ShaderTables, GlobalConstantsAreSetByKindAndWrittenAsGlsl) {
    ASSERT_TRUE(ShaderInfo::setDefineVec3("X", 0.1f, 0.2f, 0.3f));
    EXPECT_EQ(writeShaderConstant(globalShaderConstants().at(0)), "const vec3 X = vec3(0.100000, 0.200000, 0.300000);");
    EXPECT_FALSE(ShaderInfo::setDefineFloat("X", 2.0f));
    EXPECT_EQ(globalShaderConstants().at(0).value, "= vec3(0.100000, 0.200000, 0.300000);");
    EXPECT_TRUE(ShaderInfo::setDefineVec3("X", 1, 1, 1));
    EXPECT_EQ(globalShaderConstants().size(), 1u);

    EXPECT_TRUE(ShaderInfo::setDefineFloat("F", 0.5f));
    EXPECT_TRUE(ShaderInfo::setDefine("DOF_NEAR_DISTANCE", "0.800000"));
    EXPECT_EQ(writeShaderConstant(globalShaderConstants().at(1)), "const float F = 0.500000;");
    EXPECT_EQ(writeShaderConstant(globalShaderConstants().at(2)), "#define DOF_NEAR_DISTANCE 0.800000");
    EXPECT_EQ(writeShaderConstant({ShaderDefine::kVec4, "V", "= vec4(1.0);"}), "const vec4 V = vec4(1.0);");
    EXPECT_EQ(writeShaderConstant({ShaderDefine::kMacro, "EMPTY", ""}), "#define EMPTY");
    EXPECT_TRUE(ShaderInfo::storeDefine("LONG", std::string(300, 'a'), ShaderDefine::kMacro));
    EXPECT_EQ(globalShaderConstants().back().value.size(), 255u);

    ShaderInfo::removeDefine("F");
    ShaderInfo::removeDefine("absent");
    EXPECT_EQ(globalShaderConstants().size(), 3u);
    EXPECT_EQ(globalShaderConstants().at(1).name, "DOF_NEAR_DISTANCE");

    ShaderInfo::setDefines(true);
    EXPECT_EQ(globalShaderConstants().back(), (ShaderDefine{ShaderDefine::kMacro, "USE_GAMMA_SPACE_IN_LIGHTMAPS", ""}));
    ShaderInfo::setDefines(false);
    EXPECT_EQ(globalShaderConstants().size(), 3u);

    try {
        writeShaderConstant({4, "BAD", ""});
        FAIL() << "kind 4 was written";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CGConstante type not valid");
    }
}

TEST_F(ShaderTables, AStageGetsTheDefaultsNobodyNamedThenGlobalsThenItsOwnDefines) {
    ShaderInfo::setDefineVec3("AMBIENT", 0, 0, 0);
    ShaderInfo::setDefine("SHARED", "1");
    const std::vector<ShaderDefine> own = {{ShaderDefine::kVec3, "CLOTH_COLOR", "= vec3(1.0);"},
                                           {ShaderDefine::kMacro, "SHARED", "2"}};
    std::ostringstream out;
    writeShaderConstants(own, out);
    EXPECT_EQ(out.str(),
              "const vec3 AMBIENT_TABLE  = vec3(0.5);\n"
              "const vec3 clothTopColor  = vec3(0.5);\n"
              "const vec3 AMBIENT = vec3(0.000000, 0.000000, 0.000000);\n"
              "#define SHARED 1\n"
              "const vec3 CLOTH_COLOR = vec3(1.0);\n"
              "#define SHARED 2\n");
}

TEST_F(ShaderTables, TheLightingPreambleDeclaresAtLeastTwoLights) {
    std::ostringstream none;
    writeLightingPreamble({}, none);
    EXPECT_EQ(none.str(),
              "const int NUM_LIGHTS=2;\n#define LIGHTS\n"
              "bool lucesActivas[NUM_LIGHTS]=bool[NUM_LIGHTS](false, false);\n"
              "#define LIGHT_1\n#define LIGHT_2\n");
    std::ostringstream one;
    writeLightingPreamble({true}, one);
    EXPECT_NE(one.str().find("bool[NUM_LIGHTS](true, false);\n"), std::string::npos);
}

TEST_F(ShaderTables, IncludeLinesMatchThePatternUpToTheirLastQuote) {
    struct Case {
        const char* line;
        bool matches;
        const char* file;
    };
    const Case cases[] = {
        {"#include \"luz.glsl\"", true, "luz.glsl"},
        {"  #  include   <comun/ruido.glsl>", true, "comun/ruido.glsl"},
        {"#include \"a.glsl\" // see \"b\"", true, "a.glsl\" // see \"b"},
        {"#include \"a.glsl\"\r", true, "a.glsl"},
        {"// #include \"a.glsl\"", false, ""},
        {"#include a.glsl", false, ""},
        {"#includes \"a.glsl\"", false, ""},
    };
    for (const Case& c : cases) {
        std::string file;
        EXPECT_EQ(matchShaderInclude(c.line, file), c.matches) << c.line;
        if (c.matches) {
            EXPECT_EQ(file, c.file) << c.line;
        }
    }
}

TEST_F(ShaderTables, IncludesExpandRelativeToTheIncludingFileAndCountTheirBytes) {
    const std::string main = "void main() {}\n#include \"sub/a.glsl\"\nfinal";
    const std::string a = "// a\n#include \"../b.glsl\"\n";
    const std::string b = "float b;";
    dir.write("main.vert", main);
    dir.write("sub/a.glsl", a);
    dir.write("b.glsl", b);
    std::ostringstream out;
    const std::uint64_t bytes = readShaderSource((dir.path() / "main.vert").string(), out);
    EXPECT_EQ(bytes, main.size() + a.size() + b.size());
    EXPECT_EQ(out.str(), "void main() {}\n// a\nfloat b;\n\n\nfinal\n");

    std::ostringstream missing;
    EXPECT_EQ(readShaderSource((dir.path() / "none.vert").string(), missing), 0u);
    EXPECT_TRUE(missing.str().empty());

    // A source that is read only as its enciphered twin.
    const std::string includer = "#include \"secret.glsl\"\n";
    const std::string secret = "float s;\n";
    dir.write("twin.frag", includer);
    dir.write("secret.glslx", cuevora::test::cifrarGemelo(secret));
    std::ostringstream twin;
    EXPECT_EQ(readShaderSource((dir.path() / "twin.frag").string(), twin), includer.size() + secret.size());
    EXPECT_EQ(twin.str(), "float s;\n\n");
}

TEST_F(ShaderTables, AnIncludeCycleIsReportedInsteadOfRecursing) {
    dir.write("self.glsl", "#include \"self.glsl\"\n");
    dir.write("one.glsl", "#include \"two.glsl\"\n");
    dir.write("two.glsl", "#include \"./one.glsl\"\n");
    for (const char* start : {"self.glsl", "one.glsl"}) {
        std::ostringstream out;
        try {
            readShaderSource((dir.path() / start).string(), out);
            FAIL() << start << " expanded without end";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("includes itself"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(start), std::string::npos) << e.what();
        }
    }
}

TEST_F(ShaderTables, IncludesThatFanOutAreBoundedAndARepeatedIncludeExpandsAgain) {
    // Four levels of files that each include the next ten times: 1,111 files to read. The
    // expansion stops at the file bound, naming the file, instead of reading on.
    for (int nivel = 0; nivel < 3; ++nivel) {
        std::string lineas;
        for (int i = 0; i < 10; ++i) lineas += "#include \"f" + std::to_string(nivel + 1) + ".glsl\"\n";
        dir.write("f" + std::to_string(nivel) + ".glsl", lineas);
    }
    dir.write("f3.glsl", "float f;\n");
    std::ostringstream out;
    try {
        readShaderSource((dir.path() / "f0.glsl").string(), out);
        FAIL() << "expanded " << out.str().size() << " bytes";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("more than " + std::to_string(kMaxIncludedFiles) + " files at"),
                  std::string::npos)
            << e.what();
    }

    // Within the bound a file included twice is expanded twice, as written.
    dir.write("twice.glsl", "#include \"f3.glsl\"\n#include \"f3.glsl\"\n");
    std::ostringstream twice;
    readShaderSource((dir.path() / "twice.glsl").string(), twice);
    EXPECT_EQ(twice.str(), "float f;\n\nfloat f;\n\n");
}

TEST_F(ShaderTables, StagesAreAssembledInTheFixedOrder) {
    cuevora::test::WorkFolderScope work(cuevora::test::contentDir() / "bin");
    const std::string vertex = "void main() { gl_Position = ftransform(); }\n";
    dir.write("p.vert", vertex);
    dir.write("p.frag", "void main() { gl_FragColor = vec4(1.0); }\n");
    dir.write("inc.glsl", "float incluido;\n");
    const ShaderInfo info = parse(R"(<shader name="p" shadows="1"><macro name="M"/>
        <vertex file="p.vert"><include file="inc.glsl"/></vertex>
        <fragment file="p.frag"/></shader>)");
    const ShaderSources s = assembleShaderSources(info, {});
    EXPECT_EQ(s.vertex.rfind("#version 120\n", 0), 0u);
    EXPECT_EQ(s.vertex.find("const int NUM_LIGHTS"), std::string::npos);  // only lit programs get the preamble
    const std::size_t constants = s.vertex.find("#define M\n");
    const std::size_t common = s.vertex.find("uniform mat4 matrixObj;");
    const std::size_t lighting = s.vertex.find("void prepararIluminacion()");
    const std::size_t include = s.vertex.find("float incluido;");
    const std::size_t own = s.vertex.find("gl_Position = ftransform()");
    EXPECT_LT(constants, common);
    EXPECT_LT(common, lighting);
    EXPECT_LT(lighting, include);
    EXPECT_LT(include, own);
    EXPECT_NE(own, std::string::npos);
    EXPECT_LT(s.fragment.find("vec4 leerTextura("), s.fragment.find("gl_FragColor = vec4(1.0)"));
    EXPECT_LT(s.fragment.find("void iluminar("), s.fragment.find("vec4 leerTextura("));
    EXPECT_EQ(s.vertexBytes, vertex.size());  // the stage's own file, not its includes
    EXPECT_TRUE(s.geometry.empty());
}

}  // namespace
