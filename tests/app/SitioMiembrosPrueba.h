// The members site of a test: the web stand-in (HTTPS on 127.0.0.1, a certificate from the test
// authorities) named by a private installation settings file, whose CA file is the test
// authority. Fatal-error reports end by throwing FinPrueba instead of ending the process, and
// message boxes are answered by a script that records them. Everything is put back afterwards.
#pragma once

#include "app/InformeFatal.h"
#include "online/standin/CertificadosPrueba.h"
#include "online/standin/ServidorWebApiPrueba.h"
#include "platform/InstallSettings.h"
#include "platform/MessageBox.h"
#include "support/TestSupport.h"

#include <mutex>
#include <string>
#include <vector>

/// Thrown by the test's process ending with the exit code.
struct FinPrueba {
    int codigo;
};

class SitioMiembrosPrueba {
public:
    explicit SitioMiembrosPrueba(cuevora::test::CertificadoServidor certificado = cuevora::test::CertificadoServidor::VALIDO)
        : servidor(certificado) {
        dir.write("ca.pem", cuevora::test::certificadosPrueba().autoridadPem);
        escribirInstalacion(servidor.host());
        finAnterior = instalarFinProceso([](int codigo) { throw FinPrueba{codigo}; });
        platform::setMessageBoxHook([this](const platform::MessageBoxRequest& caja) {
            std::lock_guard<std::mutex> lock(cerrojo);
            cajas.push_back(caja);
            return respuesta;
        });
    }
    ~SitioMiembrosPrueba() {
        platform::setMessageBoxHook({});
        instalarFinProceso(finAnterior);
        platform::setInstallSettingsPath({});
    }
    SitioMiembrosPrueba(const SitioMiembrosPrueba&) = delete;
    SitioMiembrosPrueba& operator=(const SitioMiembrosPrueba&) = delete;

    /// Names `host` (with its port) as the members site, with the test authority and two salts.
    void escribirInstalacion(const std::string& host) {
        dir.write("installation.json", "{\"members_site_host\": \"" + host + "\", \"members_site_ca_file\": \"" +
                                           (dir.path() / "ca.pem").string() +
                                           "\", \"error_report_salt_1\": \"" + sal1 +
                                           "\", \"error_report_salt_2\": \"" + sal2 + "\"}");
        platform::setInstallSettingsPath(dir.path() / "installation.json");
    }

    /// The boxes shown so far.
    std::vector<platform::MessageBoxRequest> mostradas() {
        std::lock_guard<std::mutex> lock(cerrojo);
        return cajas;
    }

    const std::string sal1 = "sal-de-prueba-1";
    const std::string sal2 = "sal-de-prueba-dos";
    cuevora::test::TempDir dir;
    cuevora::test::ServidorWebApiPrueba servidor;
    /// The answer every box gets.
    platform::MessageBoxAnswer respuesta = platform::MessageBoxAnswer::No;

private:
    std::mutex cerrojo;
    std::vector<platform::MessageBoxRequest> cajas;
    FinProceso finAnterior;
};
