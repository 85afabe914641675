#include "physics/EscenaFisica.h"

#include "physics/TipoSuperficie.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using cuevora::test::contentDir;
using cuevora::test::sourceDir;
using cuevora::test::TempDir;
using cuevora::test::WorkFolderScope;

// One mesh of an ".ase" model: a triangle, a transform moving it by (tx, 0, 0), a surface line.
std::string malla(const std::string& nombre, const std::string& superficie, float tx = 0.0f) {
    std::string s = "*GEOMOBJECT {\n\t*NODE_NAME \"" + nombre + "\"\n";
    s += "\t*NODE_TM {\n\t\t*TM_ROW0 1 0 0\n\t\t*TM_ROW1 0 1 0\n\t\t*TM_ROW2 0 0 1\n\t\t*TM_POS " + std::to_string(tx) +
         " 0 0\n\t}\n";
    s += "\t*MESH {\n\t\t*MESH_VERTEX_LIST {\n\t\t\t*MESH_VERTEX 0 0 0 0\n\t\t\t*MESH_VERTEX 1 2 0 0\n"
         "\t\t\t*MESH_VERTEX 2 0 2 0\n\t\t}\n\t\t*MESH_FACE_LIST {\n\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 "
         "CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0\n\t\t}\n\t}\n";
    if (!superficie.empty()) s += "\t*PROP_SURFACE = " + superficie + "\n";
    return s + "}\n";
}

class EscenaFisicaTest : public ::testing::Test {
protected:
    WorkFolderScope trabajo{contentDir() / "bin"};
    TempDir dir;

    std::string escribir(const std::string& modelo, const std::string& objetos) {
        dir.write("m.ase", "*3DSMAX_ASCIIEXPORT 200\n" + modelo);
        return dir.write("f.xml", "<scene><searchGfxFile>m</searchGfxFile>" + objetos + "</scene>").string();
    }
};

TEST_F(EscenaFisicaTest, ObjectsFollowTheDescriptionWithTheirSurfaces) {
    const std::string ruta =
        escribir(malla("cloth", "cloth.srf") + malla("cushion1", "cushion.srf", 3.0f) + malla("rail", "") +
                     malla("shadowCaster_mesa", "") + malla("cloth2", "cloth.srf"),
                 "<object name='b' defaultMesh='cushion1'/><object name='a' defaultMesh='cloth'/>"
                 "<object name='c' defaultMesh='rail'/>"
                 "<object name='d' defaultMesh='cloth2'/><object name='a2' defaultMesh='cloth'/>");
    EscenaFisica e;
    e.cargar(ruta);
    const auto& o = e.objetos();
    ASSERT_EQ(o.size(), 4u);  // cloth is made once; the unnamed shadow caster not at all
    EXPECT_EQ(o[0].nombre, "cushion1");
    EXPECT_EQ(o[1].nombre, "cloth");
    EXPECT_EQ(o[2].nombre, "rail");
    EXPECT_EQ(o[3].nombre, "cloth2");

    ASSERT_NE(o[1].malla.superficie, nullptr);
    EXPECT_EQ(o[1].malla.superficie, o[3].malla.superficie);  // one surface per file
    EXPECT_NE(o[0].malla.superficie, o[1].malla.superficie);
    EXPECT_GT(o[1].malla.superficie->cfFriction, 0.0f);
    ASSERT_NE(o[2].malla.superficie, nullptr);  // the default surface
    EXPECT_EQ(o[2].malla.superficie, e.superficie("../data/common/surfaces/default.srfx"));

    // Transforms apply to the centre and the vertices.
    const Vector3d c = o[0].centro();
    EXPECT_FLOAT_EQ(static_cast<float>(c.x), 4.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.y), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(o[0].verticeMundo(1).x), 5.0f);

    // The owner's registrations live in the same map.
    auto propia = std::make_unique<TipoSuperficie>(*o[1].malla.superficie);
    TipoSuperficie* registrada = e.registrarSuperficie("TAPETE_SURFACE", std::move(propia));
    EXPECT_EQ(e.superficie("TAPETE_SURFACE"), registrada);
    e.liberar();
    EXPECT_TRUE(e.objetos().empty());
    EXPECT_EQ(e.superficie("TAPETE_SURFACE"), nullptr);
}

TEST_F(EscenaFisicaTest, LoadFailuresLeaveAnEmptyScene) {
    struct Caso {
        std::string modelo, objetos, error;
    };
    for (const Caso& c : {Caso{malla("cloth", "nope.srf"), "<object name='a' defaultMesh='cloth'/>",
                               "Error: Surface nope.srfx not found."},
                          Caso{malla("cloth", ""), "<object name='a' defaultMesh='mesa'/>",
                               "No defaultMesh found for object a in "},
                          // Shadow casters are never objects.
                          Caso{malla("shadowCaster_x", ""), "<object name='s' defaultMesh='shadowCaster_x'/>",
                               "No defaultMesh found for object s in "},
                          Caso{malla("cloth", ""), "<reflectionGroup id='2' cubeMapSize='8' mesh='x'/>",
                               "No mesh found for reflectionGroup 2 in "}}) {
        const std::string ruta = escribir(malla("rail", "") + c.modelo, "<object name='r' defaultMesh='rail'/>" + c.objetos);
        EscenaFisica e;
        try {
            e.cargar(ruta);
            ADD_FAILURE() << c.error;
        } catch (const std::runtime_error& x) {
            EXPECT_EQ(std::string(x.what()).substr(0, c.error.size()), c.error);
        }
        EXPECT_TRUE(e.objetos().empty());
    }
}

TEST_F(EscenaFisicaTest, SurfacesAreSearchedInTheGivenFoldersFirst) {
    // A folder of the caller's with its own default surface (copied from the shipped one).
    const auto propia = dir.path() / "propias" / "sub";
    std::filesystem::create_directories(propia);
    std::filesystem::copy_file(sourceDir() / "data/common/surfaces/default.srfx", propia / "default.srfx");
    const std::string ruta = escribir(malla("rail", ""), "<object name='r' defaultMesh='rail'/>");
    EscenaFisica e;
    e.cargar(ruta, {(dir.path() / "propias").string()});
    EXPECT_EQ(e.objetos()[0].malla.superficie, e.superficie((propia / "default.srfx").string()));
}

}  // namespace
