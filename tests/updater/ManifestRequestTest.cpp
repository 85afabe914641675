#include "core/ManifestRequest.h"

#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorWebApiPrueba.h"
#include "platform/InstallSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace cuevora::test;

RespuestaApiPrueba xmlAnswer(int status, const std::string& body) {
    RespuestaApiPrueba answer;
    answer.estado = status;
    answer.tipo = "text/xml";
    answer.cuerpo = body;
    return answer;
}

// The site the installation names: the stand-in's host and the test authority, given through
// the installation's settings as an installation would.
class ManifestRequestTest : public ::testing::Test {
protected:
    void configure(const ServidorWebApiPrueba& server) {
        const auto authority = dir.write("authority.pem", certificadosPrueba().autoridadPem);
        dir.write("installation.json", R"({"members_site_host": ")" + server.host() +
                                           R"(", "members_site_ca_file": ")" + authority.string() + R"("})");
        platform::setInstallSettingsPath(dir.path() / "installation.json");
    }
    void TearDown() override { platform::setInstallSettingsPath({}); }

    TempDir dir;
};

TEST_F(ManifestRequestTest, PostsTheRequestWithoutABodyAndReturnsTheAnswer) {
    ServidorWebApiPrueba server;
    configure(server);
    server.responder("software/updater", xmlAnswer(200, "<softwareUpdate/>"));
    const UpdateSite site = updateSiteFromInstallation();
    EXPECT_EQ(site.host, "127.0.0.1");
    EXPECT_EQ(site.port, server.puerto());

    struct Case {
        std::string channel;
        std::string target;
    };
    const Case cases[] = {{"", "/index.php?r=software/updater"},
                          {"beta\n", "/index.php?r=software/updater&mode=beta%0A"},
                          {"a b&c", "/index.php?r=software/updater&mode=a%20b%26c"}};
    for (const Case& c : cases) {
        std::string manifest;
        EXPECT_TRUE(fetchUpdateManifest(site, c.channel, manifest));
        EXPECT_EQ(manifest, "<softwareUpdate/>");
        const PeticionApiPrueba request = server.peticiones().back();
        EXPECT_EQ(request.metodo, "POST");
        EXPECT_EQ(request.version, "HTTP/1.1");
        EXPECT_EQ(request.objetivo, c.target);
        EXPECT_EQ(request.cuerpo, "");
    }
}

TEST_F(ManifestRequestTest, AnAnswerOtherThan200IsAFailureWithItsBody) {
    ServidorWebApiPrueba server;
    configure(server);
    server.responder("software/updater", xmlAnswer(404, "<softwareUpdate><versionUpdate/></softwareUpdate>"));
    std::string manifest;
    EXPECT_FALSE(fetchUpdateManifest(updateSiteFromInstallation(), "", manifest));
    EXPECT_EQ(manifest, "<softwareUpdate><versionUpdate/></softwareUpdate>");
}

TEST_F(ManifestRequestTest, AnAnswerLargerThanAnyManifestIsRefused) {
    ServidorWebApiPrueba server;
    configure(server);
    for (const bool chunked : {false, true}) {
        RespuestaApiPrueba answer = xmlAnswer(200, std::string(MAX_MANIFEST_BYTES + 1, 'x'));
        answer.troceado = chunked;
        server.responder("software/updater", answer);
        std::string manifest;
        try {
            fetchUpdateManifest(updateSiteFromInstallation(), "", manifest);
            ADD_FAILURE() << "an oversized answer was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Error retrieving data: the answer is larger than the updater accepts");
        }
        EXPECT_LE(manifest.size(), MAX_MANIFEST_BYTES);
    }
}

TEST_F(ManifestRequestTest, TlsAndConnectionFailuresHaveTheirTexts) {
    struct Case {
        CertificadoServidor certificate;
        std::string prefix;
    };
    for (const Case& c : {Case{CertificadoServidor::OTRA_AUTORIDAD, "HTTPS Error: "},
                         Case{CertificadoServidor::OTRO_NOMBRE, "HTTPS Error: "}}) {
        ServidorWebApiPrueba server(c.certificate);
        configure(server);
        server.responder("software/updater", xmlAnswer(200, "<softwareUpdate/>"));
        std::string manifest;
        try {
            fetchUpdateManifest(updateSiteFromInstallation(), "", manifest);
            ADD_FAILURE() << "an untrusted certificate was accepted";
        } catch (const std::runtime_error& error) {
            const std::string text = error.what();
            EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text;
            // The short name, a line feed, the message.
            const std::size_t lineFeed = text.find('\n');
            ASSERT_NE(lineFeed, std::string::npos) << text;
            EXPECT_GT(lineFeed, c.prefix.size());
            EXPECT_GT(text.size(), lineFeed + 1);
        }
        EXPECT_TRUE(server.peticiones().empty());
    }

    // Nothing listens on the port any more.
    std::uint16_t closedPort = 0;
    {
        ServidorWebApiPrueba server;
        closedPort = server.puerto();
    }
    UpdateSite site;
    site.host = "127.0.0.1";
    site.port = closedPort;
    site.caFile = dir.write("authority.pem", certificadosPrueba().autoridadPem).string();
    std::string manifest;
    try {
        fetchUpdateManifest(site, "", manifest);
        ADD_FAILURE() << "a closed port answered";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Error retrieving data: ", 0), 0u) << error.what();
    }
}

TEST_F(ManifestRequestTest, TheSiteDefaultsWithoutSettings) {
    platform::setInstallSettingsPath(dir.path() / "missing.json");
    const UpdateSite site = updateSiteFromInstallation();
    EXPECT_EQ(site.host, "www.cuevora.com");
    EXPECT_EQ(site.port, 443);
    EXPECT_EQ(site.caFile, "");
    EXPECT_EQ(buildModeQuery(""), "");
    EXPECT_EQ(buildModeQuery("beta\n"), "&mode=beta%0A");
}

}  // namespace
