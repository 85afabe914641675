// A local service for tests in the test's own process: an installation in a temporary folder
// (bin/ as the service folder, the two picture folders, installation.json), tokens signed by
// the test's key pair and confirmed by the web stand-in over HTTPS, a launcher the test gives,
// and both listeners on free ports of 127.0.0.1.
#pragma once

#include "daemon/ServiceDaemon.h"
#include "daemon/ServiceRoutes.h"
#include "foundation/AsymetricDecrypter.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorWebApiPrueba.h"
#include "service/Launches.h"
#include "service/daemon/InstalacionServicio.h"
#include "support/FirmaSitioPrueba.h"
#include "support/TestSupport.h"

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

namespace cuevora::test {

/// The members site the test's service names.
inline constexpr const char* kMiembros = "members.example";

/// `texto` with every byte but letters and digits as %XX (a query value).
inline std::string codificarConsulta(const std::string& texto) {
    std::string salida;
    for (const unsigned char c : texto) {
        if (std::isalnum(c)) {
            salida += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            salida += escape;
        }
    }
    return salida;
}

class ServicioPrueba {
public:
    explicit ServicioPrueba(UserSessionLauncher& lanzador)
        : caFile_(ca_.write("ca.pem", certificadosPrueba().autoridadPem)),
          decrypter_(std::make_shared<AsymetricDecrypter>(firmaSitio().clavePublicaPem())),
          authorization_(ajustesToken()),
          launches_(instalacion_.rutas(), decrypter_, lanzador),
          routes_(authorization_, launches_, serviceSite(kMiembros, "ui.example"), instalacion_.carpetaServicio()),
          listeners_(routes_) {
        web_.responder("/confirm.php", confirmado());
        listeners_.start(opciones());
    }

    /// The confirming page's "yes".
    static RespuestaApiPrueba confirmado() {
        RespuestaApiPrueba r;
        r.tipo = "text/plain";
        r.cuerpo = "1";
        return r;
    }

    AuthorizationSettings ajustesToken() const {
        AuthorizationSettings s;
        s.decrypter = decrypter_;
        s.webSiteHosts = {"127.0.0.1"};
        s.confirmation.secure = true;
        s.confirmation.caBundle = caFile_.string();
        s.clock = [] { return std::int64_t{1000}; };
        return s;
    }
    ServiceOptions opciones() const {
        ServiceOptions o;
        o.serviceFolder = instalacion_.carpetaServicio();
        o.httpPort = 0;
        o.httpsPort = 0;
        o.site = serviceSite(kMiembros, "ui.example");
        return o;
    }

    /// A signed token of player `uid` whose page is the stand-in's "/confirm.php".
    std::string token(const std::string& uid = "7") const {
        const std::string json = R"({"host":"127.0.0.1","page":"/confirm.php?uid=)" + uid + R"(","port":")" +
                                 std::to_string(web_.puerto()) + R"(","uid":")" + uid + R"(","auth":"k1"})";
        return firmaSitio().firmar(json);
    }
    httplib::Headers conToken(const std::string& uid = "7") const { return {{"Authorization", "Bearer " + token(uid)}}; }

    httplib::Client cliente() const {
        httplib::Client c("127.0.0.1", listeners_.httpPort());
        c.set_read_timeout(30, 0);
        return c;
    }
    /// A TLS client that trusts the service's certificate only.
    std::unique_ptr<httplib::SSLClient> clienteSeguro() const {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", listeners_.httpsPort());
        c->set_ca_cert_path(certificado().c_str());
        c->enable_server_certificate_verification(true);
        c->set_read_timeout(30, 0);
        return c;
    }
    std::filesystem::path certificado() const { return serviceCertificatePath(instalacion_.carpetaServicio()); }

    InstalacionServicio& instalacion() { return instalacion_; }
    ServidorWebApiPrueba& web() { return web_; }
    ServiceListeners& listeners() { return listeners_; }

private:
    InstalacionServicio instalacion_;
    TempDir ca_;
    std::filesystem::path caFile_;
    ServidorWebApiPrueba web_;
    std::shared_ptr<AsymetricDecrypter> decrypter_;
    Authorization authorization_;
    Launches launches_;
    ServiceRoutes routes_;
    ServiceListeners listeners_;
};

}  // namespace cuevora::test
