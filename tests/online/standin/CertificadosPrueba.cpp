#include "online/standin/CertificadosPrueba.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace cuevora::test {
namespace {

struct LiberarClave {
    void operator()(EVP_PKEY* clave) const { EVP_PKEY_free(clave); }
};
struct LiberarCertificado {
    void operator()(X509* certificado) const { X509_free(certificado); }
};
struct LiberarBio {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Clave = std::unique_ptr<EVP_PKEY, LiberarClave>;
using Certificado = std::unique_ptr<X509, LiberarCertificado>;

[[noreturn]] void fallo(const char* paso) {
    const unsigned long codigo = ERR_get_error();
    char texto[256] = "no OpenSSL error";
    if (codigo != 0) ERR_error_string_n(codigo, texto, sizeof texto);
    throw std::runtime_error(std::string("Test certificates: ") + paso + ": " + texto);
}

void comprobar(bool correcto, const char* paso) {
    if (!correcto) fallo(paso);
}

Clave nuevaClave() {
    Clave clave(EVP_EC_gen("P-256"));
    comprobar(clave != nullptr, "key generation");
    return clave;
}

void agregarExtension(X509* certificado, X509* emisor, int nid, const char* valor) {
    X509V3_CTX contexto;
    X509V3_set_ctx_nodb(&contexto);
    X509V3_set_ctx(&contexto, emisor, certificado, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &contexto, nid, valor);
    comprobar(extension != nullptr, "certificate extension");
    const int agregada = X509_add_ext(certificado, extension, -1);
    X509_EXTENSION_free(extension);
    comprobar(agregada == 1, "certificate extension");
}

/// A certificate for `nombre` with `clave`'s public half, signed by `claveEmisor`; self-signed
/// when `emisor` is null. Valid from an hour ago for two days.
Certificado nuevoCertificado(const char* nombre, EVP_PKEY* clave, X509* emisor, EVP_PKEY* claveEmisor,
                             const char* nombresAlternativos, long serie) {
    Certificado certificado(X509_new());
    comprobar(certificado != nullptr, "certificate");
    X509* x = certificado.get();
    comprobar(X509_set_version(x, 2) == 1, "certificate version");
    comprobar(ASN1_INTEGER_set(X509_get_serialNumber(x), serie) == 1, "certificate serial");
    comprobar(X509_gmtime_adj(X509_getm_notBefore(x), -3600) != nullptr, "certificate validity");
    comprobar(X509_gmtime_adj(X509_getm_notAfter(x), 2 * 86400) != nullptr, "certificate validity");
    comprobar(X509_set_pubkey(x, clave) == 1, "certificate key");
    X509_NAME* sujeto = X509_get_subject_name(x);
    comprobar(X509_NAME_add_entry_by_txt(sujeto, "O", MBSTRING_ASC,
                                         reinterpret_cast<const unsigned char*>("Cuevora tests"), -1, -1, 0) == 1,
              "certificate name");
    comprobar(X509_NAME_add_entry_by_txt(sujeto, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(nombre),
                                         -1, -1, 0) == 1,
              "certificate name");
    X509* firmante = emisor ? emisor : x;
    comprobar(X509_set_issuer_name(x, X509_get_subject_name(firmante)) == 1, "certificate issuer");
    agregarExtension(x, firmante, NID_subject_key_identifier, "hash");
    if (!emisor) {
        agregarExtension(x, firmante, NID_basic_constraints, "critical,CA:TRUE");
        agregarExtension(x, firmante, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        agregarExtension(x, firmante, NID_authority_key_identifier, "keyid:always");
        agregarExtension(x, firmante, NID_basic_constraints, "critical,CA:FALSE");
        agregarExtension(x, firmante, NID_key_usage, "critical,digitalSignature");
        agregarExtension(x, firmante, NID_ext_key_usage, "serverAuth");
        agregarExtension(x, firmante, NID_subject_alt_name, nombresAlternativos);
    }
    comprobar(X509_sign(x, claveEmisor, EVP_sha256()) > 0, "certificate signature");
    return certificado;
}

std::string leerBio(BIO* bio) {
    char* datos = nullptr;
    const long longitud = BIO_get_mem_data(bio, &datos);
    return std::string(datos, static_cast<std::size_t>(longitud));
}

std::string pemCertificado(X509* certificado) {
    std::unique_ptr<BIO, LiberarBio> bio(BIO_new(BIO_s_mem()));
    comprobar(bio && PEM_write_bio_X509(bio.get(), certificado) == 1, "certificate PEM");
    return leerBio(bio.get());
}

std::string pemClave(EVP_PKEY* clave) {
    std::unique_ptr<BIO, LiberarBio> bio(BIO_new(BIO_s_mem()));
    comprobar(bio && PEM_write_bio_PrivateKey(bio.get(), clave, nullptr, nullptr, 0, nullptr, nullptr) == 1,
              "key PEM");
    return leerBio(bio.get());
}

struct Autoridad {
    Clave clave;
    Certificado certificado;
};

Autoridad nuevaAutoridad(const char* nombre, long serie) {
    Autoridad autoridad{nuevaClave(), nullptr};
    autoridad.certificado =
        nuevoCertificado(nombre, autoridad.clave.get(), nullptr, autoridad.clave.get(), nullptr, serie);
    return autoridad;
}

ParCertificado nuevoServidor(const Autoridad& autoridad, const char* nombre, const char* alternativos, long serie) {
    Clave clave = nuevaClave();
    Certificado certificado = nuevoCertificado(nombre, clave.get(), autoridad.certificado.get(),
                                               autoridad.clave.get(), alternativos, serie);
    return {pemCertificado(certificado.get()), pemClave(clave.get())};
}

CertificadosPrueba crearCertificados() {
    const Autoridad confiable = nuevaAutoridad("Cuevora test authority", 1);
    const Autoridad otra = nuevaAutoridad("Cuevora other test authority", 2);
    CertificadosPrueba certificados;
    certificados.autoridadPem = pemCertificado(confiable.certificado.get());
    certificados.otraAutoridadPem = pemCertificado(otra.certificado.get());
    certificados.servidor = nuevoServidor(confiable, "localhost", "DNS:localhost,IP:127.0.0.1", 10);
    certificados.servidorOtraAutoridad = nuevoServidor(otra, "localhost", "DNS:localhost,IP:127.0.0.1", 11);
    certificados.servidorOtroNombre = nuevoServidor(confiable, "otro.invalid", "DNS:otro.invalid", 12);
    return certificados;
}

}  // namespace

const CertificadosPrueba& certificadosPrueba() {
    static const CertificadosPrueba certificados = crearCertificados();
    return certificados;
}

}  // namespace cuevora::test
