// Base of every item the player chooses or the game loads from an element file: tables,
// cloths, cloth colours, surface types, ball sets and cue balls, cue parts and cues, rule sets,
// venues, brands, players and computer opponents. It holds what they share (the JSON property
// document, names, game types, shop texts, version, prices and flags) and ten virtual
// operations through which catalogues, selectors, the digest checks of online play and the GUI
// treat every item alike. An element file is read by `cargar`; the content digest (getHash)
// must come out identical on every installation, since both sides of an online match compare it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/JsonStore.h"

class ElementoJuego {
public:
    /// An empty element: no file, empty texts and lists, mask 0, prices -1, flags false.
    ElementoJuego();
    /// An empty element with a name and game types (the mask computed from them).
    ElementoJuego(const std::string& nombre, const std::vector<std::string>& tiposJuego);
    /// Copies every member; the property document is copied under its lock.
    ElementoJuego(const ElementoJuego& otro);
    ElementoJuego& operator=(const ElementoJuego& otro);
    virtual ~ElementoJuego();

    /// Whether the element may be used (the base: always).
    virtual bool esValido() const;
    /// The element's name.
    virtual std::string getNombre() const;
    /// The element's speciality ("play", "break", "jump" for cues).
    virtual std::string getEspecialidad() const;
    /// The identifying name (the base: the name; makers' items: maker + " " + name).
    virtual std::string getIdentificador() const;
    /// Content digest: 32 lowercase hexadecimal characters of the name, game types and version.
    virtual std::string getHash() const;
    /// A length in metres for elements that have one (the base: 0.0).
    virtual double getLongitud() const;
    /// Path of the preview image; empty when there is none.
    virtual std::string getRutaPreview() const;
    /// The maker (the base: empty).
    virtual std::string getFabricante() const;
    /// The element's parameters as JSON text (the base: "{}").
    virtual std::string getParametrosJson() const;

    /// Whether an element file must carry "description" and "specs". Content files must;
    /// player profiles, which the game writes itself, carry neither.
    enum class Textos { obligatorios, opcionales };

    /// Rebuilds this element's common part from its element file (plain or enciphered twin),
    /// reading "name", "alias", "description", "specs", "speciality", "dev", "rebuyable",
    /// "onlineOnly", "packs", "price.real", "price.virtual", "version", "preview" and "type".
    /// Throws the errors of readElementFile, the missing-node error for a missing "description"
    /// or "specs" when `textos` makes them required (else they stay empty), and "Unsupported
    /// name / game type / version for element " + path for a name over 256 bytes, a game type
    /// over 16 bytes or a version over 16 bytes.
    void cargar(const std::wstring& ruta, Textos textos = Textos::obligatorios);

    /// Reads "price.real" of `documento` into realPrice (-1 when missing).
    void precioReal(const JsonStore& documento);
    /// Reads "price.virtual" of `documento` into virtualPrice (-1 when missing).
    void precioVirtual(const JsonStore& documento);

    /// The description in the current language, else in English, else the whole stored text.
    std::string textoTraducido() const;
    /// True when `tipo` is one of the element's game types, or empty.
    bool admiteTipoJuego(const std::string& tipo) const;
    /// True when the element belongs to `pack`, or `pack` is empty.
    bool perteneceAPack(const std::string& pack) const;

    /// Maximum length in bytes of a name, of a game type and of a version.
    static constexpr std::size_t maxNombre = 256;
    static constexpr std::size_t maxTipoJuego = 16;
    static constexpr std::size_t maxVersion = 16;

    JsonStore properties;                ///< the element's parameter document (empty, no path, unless read from a file)
    std::string previewPath;             ///< preview image path; empty when none
    std::string name;                    ///< "name"
    std::vector<std::string> aliases;    ///< "alias": further names the element is found by
    std::vector<std::string> gameTypes;  ///< "type", lower case, in file order
    std::int32_t gameTypeMask = 0;       ///< OR of the bits of gameTypes (GameTypes.h)
    std::string version;                 ///< "version"
    std::string speciality;              ///< "speciality"
    std::string description;             ///< JSON text of "description" (texts per language)
    std::string specs;                   ///< JSON text of "specs" (texts per language)
    std::int32_t realPrice = -1;         ///< "price.real"
    std::int32_t virtualPrice = -1;      ///< "price.virtual"
    bool onlineOnly = false;             ///< "onlineOnly"
    bool rebuyable = false;              ///< "rebuyable"
    bool dev = false;                    ///< "dev"
    std::vector<std::string> packs;      ///< "packs"
};
