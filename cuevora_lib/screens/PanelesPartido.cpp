/*
 * Runs the pages on which a player picks the table with its cloth, the ball set with its cue ball,
 * and the venue of a match. A refill goes through rellenar, which stores the rule set, runs the
 * caller's filler and then the page's afterFill; there the table and ball-set pages drop what the
 * rule set forbids and bring back remembered choices. Changes arrive in onSelectionChanged, which
 * may refill or reselect a dependent carrousel and call itself for that one. Items point at
 * catalogue elements without owning them, except for the colour swatches, which own copies.
 */
#include "screens/PanelesPartido.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "content/CatalogosContenido.h"
#include "content/Escenario.h"
#include "foundation/CatalogoElementos.h"
#include "foundation/GameTypes.h"
#include "foundation/TextUtils.h"
#include "gui/CeguiAdapter.h"
#include "gui/OptionsLayout.h"
#include "gui/WdgButtonFlash.h"
#include "gui/WdgCarrouselItemPhoto.h"
#include "gui/WdgCarrouselItemText.h"
#include "gui/WdgCarrouselStepbar.h"
#include "gui/WidgetBuilder.h"
#include "physics/ColorTapete.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/Spline.h"
#include "physics/Tapete.h"
#include "rules/OpcionReglaBillar.h"
#include "rules/ReglasBillar.h"
#include "rules/RestriccionesPartida.h"
#include "scene/ShaderInfo.h"
#include "scene/Texturas.h"
#include "screens/PantallaPartido.h"

namespace {

// The brand carrousel's all-makers logo and the logo of a maker without one of its own.
constexpr const char* TODAS_LAS_MARCAS = "..\\Data\\common\\textures\\gui\\all_black.png";
constexpr const char* LOGO_SIN_MARCA = "..\\Data\\common\\textures\\gui\\placeholders\\no_manufacturer_preview.png";
// The swatches' program and cloth picture.
constexpr const char* SHADER_MUESTRA = "../data/common/shaders/color.shd";
constexpr const char* TEXTURA_MUESTRA = "../Data/common/textures/gui/cloth.png";
// A cloth's name in its text item is cut to this many bytes (at a character's start).
constexpr std::size_t LARGO_NOMBRE = 48;

// The options box of the table and ball-set pages: x, distance above the page's bottom, size.
constexpr float OPCIONES_X = 30.0f;
constexpr float OPCIONES_ARRIBA = 90.0f;
constexpr float OPCIONES_ANCHO = 700.0f;
constexpr float OPCIONES_ALTO = 150.0f;

// `texto` cut to `largo` bytes at a UTF-8 character's start, "..." marking the cut.
std::string recortar(const std::string& texto, std::size_t largo) {
    if (texto.size() <= largo) return texto;
    // A byte of the form 10xxxxxx at the cut means that the cut falls inside a character, so it
    // moves back to that character's first byte and the whole character is dropped. With a
    // two-byte letter at bytes 47 and 48 and a limit of 48, the cut ends at 47. The dots come on
    // top of the limit, so the result can be up to largo + 3 bytes long.
    std::size_t fin = largo;
    while (fin > 0 && (static_cast<unsigned char>(texto[fin]) & 0xC0) == 0x80) --fin;
    return texto.substr(0, fin) + "...";
}

// A wear or dirtiness bar: items 200 x 20 in a window 300 wide, no arrow buttons.
std::unique_ptr<WdgCarrouselStepbar> barraPasos(CEGUI::Window* padre) {
    auto barra = std::make_unique<WdgCarrouselStepbar>(padre, 100);
    barra->autoSize = false;
    barra->setSize(300, 20, 0);
    barra->refreshItems(200, 20, 0);
    barra->hideButtons();
    return barra;
}

// The options box placed as the table and ball-set pages place it.
void colocarOpciones(OptionsLayout& opciones, float altoPagina) {
    opciones.container->setPosition(pixels(OPCIONES_X, altoPagina - OPCIONES_ARRIBA));
    opciones.container->setSize(CEGUI::USize(CEGUI::UDim(0, OPCIONES_ANCHO), CEGUI::UDim(0, OPCIONES_ALTO)));
}

// Removes from `c` every item whose element is not named in `permitidos` (an empty list keeps all).
void quitarNoPermitidos(WdgCarrousel& c, const std::vector<std::string>& permitidos) {
    if (permitidos.empty()) return;
    // Runs from the last item to the first, because a removal moves the later items down by one
    // and a forward loop would skip the neighbour of each removed item. An item without an element
    // is removed too.
    for (int i = static_cast<int>(c.items.size()) - 1; i >= 0; --i) {
        const ElementoJuego* e = c.items[static_cast<std::size_t>(i)]->data;
        if (!e || std::find(permitidos.begin(), permitidos.end(), e->getIdentificador()) == permitidos.end())
            c.removeItem(i);
    }
}

// The index of the item of `c` showing `e`, or -1.
int indiceDe(const WdgCarrousel& c, const ElementoJuego* e) {
    // Compares addresses, not identifiers: a copy of the same element is not found.
    for (std::size_t i = 0; i < c.items.size(); ++i)
        if (c.items[i]->data == e) return static_cast<int>(i);
    return -1;
}

// The element remembered in `c` for the rule set's pack list chosen again (nothing without one).
void elegirRecordado(WdgCarrousel& c, const ReglasBillar* reglas) {
    // The lookup key is the rule set's list, whereas onSelectionChanged stores under the chosen
    // element's own list, so both have to be built by listaPacks.
    if (reglas) c.selectByKey(listaPacks(*reglas));
}

}  // namespace

// The key under which choices are remembered: the packs, or the game types for an element that
// names no pack. Packs {"a"} with game types {"b"} give {"a"}; no packs with game types {"b"} give
// {"b"}.
std::vector<std::string> listaPacks(const ElementoJuego& e) { return e.packs.empty() ? e.gameTypes : e.packs; }

// ---- the base ----------------------------------------------------------------------------------

DialogoElementSelector::DialogoElementSelector(void* owner, CEGUI::Window* host, std::initializer_list<bool> verticales)
    : GUIPanel(owner, host) {
    // The order of the flags fixes the order of the carrousels in principales. Pages count on it:
    // the photos come first, and the ball-set page has its vertical cue-ball row second.
    for (const bool vertical : verticales) {
        principales.push_back(std::make_unique<WdgCarrousel>(window, vertical));
        principales.back()->addListener(this);
    }
}

DialogoElementSelector::~DialogoElementSelector() {
    // The items go before the windows they are drawn in.
    for (auto& c : principales) c->release();
    principales.clear();
    // Null on a page that did not call crearCarruselMarcas, such as the venue page.
    if (marcas) marcas->release();
}

// The carrousel made here is not part of principales, so the base's draw, refresh and
// etiquetaEleccion pass it by. The page that holds it has to update it in its own draw.
std::unique_ptr<WdgCarrousel> DialogoElementSelector::carruselPropio(bool vertical) {
    auto c = std::make_unique<WdgCarrousel>(window, vertical);
    c->addListener(this);
    return c;
}

void DialogoElementSelector::resize(int width, int height) {
    GUIPanel::resize(width, height);
    // Called here as well as from some layouts, because the venue page's layout does not place its
    // info text and returns early while there are no venues.
    layoutExtras(static_cast<float>(width), static_cast<float>(height));
    layout();
}

void DialogoElementSelector::draw() {
    for (auto& c : principales) c->update();
}

void DialogoElementSelector::refresh() {
    // The items stay owned by their carrousel until it is released, as after a refill.
    for (auto& c : principales) c->clearItems(false);
}

// The pixel size of the window around the page. A page without a parent counts as its own host,
// which makes the margins mx and my in colocarFotos zero.
std::array<float, 2> DialogoElementSelector::tamanoHost() const {
    const CEGUI::Window* host = cegui07::getParent(window);
    const CEGUI::Sizef t = host ? host->getPixelSize() : window->getPixelSize();
    return {t.d_width, t.d_height};
}

std::array<float, 2> DialogoElementSelector::tamanoPagina() const {
    const CEGUI::Sizef t = window->getPixelSize();
    return {t.d_width, t.d_height};
}

ElementoJuego* DialogoElementSelector::elementoActual(const WdgCarrousel& c) {
    if (c.items.empty()) return nullptr;
    // The index is taken modulo the count because removals can leave the selection past the end:
    // selected 5 with 3 items left reads item 2. The result can still be null, as for a brand
    // logo, which carries no element.
    return c.items[static_cast<std::size_t>(c.selected) % c.items.size()]->data;
}

ElementoJuego* DialogoElementSelector::elementoElegido(std::size_t indice) const {
    return elementoActual(*carrousel(indice));
}

// The first item whose element has this identifier is selected. Without a match the selection
// stays as it was and the result is false.
bool DialogoElementSelector::selectElement(std::size_t indice, const std::string& nombre) {
    WdgCarrousel& c = *carrousel(indice);
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        if (c.items[i]->data && c.items[i]->data->getIdentificador() == nombre) {
            // Animated only where it can be seen; a hidden carrousel jumps.
            c.selectIndex(static_cast<int>(i), c.mode != 0 && c.isVisible());
            return true;
        }
    }
    return false;
}

std::string DialogoElementSelector::etiquetaEleccion() const {
    std::string etiqueta;
    for (const auto& c : principales) {
        // A disabled carrousel adds nothing to the label, as with the cue-ball row when the ball
        // set accepts no separate cue ball.
        if (!c->enabled || !c->isEnabled()) continue;
        const ElementoJuego* e = elementoActual(*c);
        if (!e) continue;
        if (!etiqueta.empty()) etiqueta += ", ";
        etiqueta += e->getIdentificador();
    }
    return etiqueta;
}

void DialogoElementSelector::onSelectionChanged(WdgCarrousel* c) {
    beforeSelectionChange(c);
    // The cast checks nothing, so extra has to be either null or a WdgButtonFlash.
    if (auto* boton = reinterpret_cast<WdgButtonFlash*>(extra)) boton->setSideLabel(etiquetaEleccion());
    // Every change is remembered, under the chosen element's own pack list.
    if (!c) return;
    // The map keeps a bare pointer, so the element must outlive its entry. This is why
    // fillClothColours replaces the colour copies in the map before it clears the swatches.
    if (ElementoJuego* e = elementoActual(*c)) c->rememberedFor(listaPacks(*e)) = e;
}

// The member reglas is set before anything else because the afterFill of the table and ball-set
// pages reads it instead of the parameter. With an empty filler the items stay as they are and
// both hooks still run.
void DialogoElementSelector::rellenar(std::size_t indice, ReglasBillar* r, const std::function<void()>& relleno) {
    reglas = r;
    beforeFill(indice, r);
    if (relleno) relleno();
    afterFill(indice, r);
}

void DialogoElementSelector::crearCarruselMarcas() {
    marcas = carruselPropio(false);
    marcas->leftCount = marcas->rightCount = 3;
    marcas->minScale = 0.8f;
    marcas->maxSideAlpha = 0.35f;
    marcas->spacing = 0;
    marcas->acceleration = 30;
    marcas->hideButtons();
}

void DialogoElementSelector::colocarMarcas() {
    if (!marcas) return;
    marcas->layout();
    const std::array<float, 2> pagina = tamanoPagina();
    marcas->setPosition(pagina[0] / 2, pagina[1] - 70, 0);
}

// Gives the photos the largest size that keeps their ratio within the free height and width, then
// puts the side carrousel to their right with a gap of c. The side items are squares of the photo
// height divided by divisor; s is further room kept free on the right.
void DialogoElementSelector::colocarFotos(WdgCarrousel& fotos, WdgCarrousel& lado, float s, float c, float divisor) {
    if (fotos.items.empty()) return;
    const std::array<float, 2> host = tamanoHost();
    const std::array<float, 2> pagina = tamanoPagina();
    const float W = host[0];
    const float H = host[1];
    const float mx = W - pagina[0];
    const float my = H - pagina[1];
    // Height kept free besides the 90 pixels at the bottom, growing with the host: 100 at a height
    // of 600 or less, 150 at 840, 200 from 1080 on.
    const float b = std::clamp((H - 600) * 100 / 480 + 100, 100.0f, 200.0f);
    const float p = (W - mx) * 0.02f;
    const std::array<float, 3>& primera = fotos.items.front()->size;
    // The first photo sets the ratio for the whole row. Where it has no size yet, 16:9 stands in,
    // so that the division by r below stays defined.
    const float r = primera[1] > 0 && primera[0] > 0 ? primera[0] / primera[1] : 16.0f / 9.0f;
    // The smaller of the height limit and the width limit wins. With a 1920 x 1080 host, a 1920 x
    // 1000 page, s 80, c 100 and 16:9 photos, the height allows 710 x 16/9 = 1262 and the width
    // 1643, so the photos become 1262 x 710. The lower bound of 1 keeps a tiny window from giving
    // a zero or negative size.
    const float w = std::max(1.0f, std::min(r * (H - my - b - 90), W - mx - (p + 20) - p - c - s));
    const float h = w / r;
    fotos.setSize(w + 100, h, 0);
    fotos.refreshItems(w, h, 0);
    fotos.setPosition(p + 20 + w / 2, pagina[1] - 90, 0);
    if (!lado.items.empty()) lado.refreshItems(h / divisor, h / divisor, 0);
    // A vertical carrousel is placed by its centre: its top 2 pixels below the photos' top.
    const float altoLado = lado.items.empty() ? h : lado.size[1];
    lado.setPosition(p + 20 + w + c, pagina[1] - 92 - altoLado / 2, 0);
}

// The logo files to try, in order. A maker "abc" gives ..\data\brands\abc\abc.pngx, then the same
// below _dev, then the placeholder. An empty name, or one with a slash or two dots in a row, gives
// the placeholder alone, so the list is not empty in either case.
std::vector<std::string> DialogoElementSelector::logosMarca(const std::string& m) {
    std::vector<std::string> rutas;
    // A maker name from content never leaves the brands folder.
    const bool elementoUnico = !m.empty() && m.find_first_of("/\\") == std::string::npos && m.find("..") == std::string::npos;
    if (elementoUnico) {
        rutas.push_back("..\\data\\brands\\" + m + "\\" + m + ".pngx");
        rutas.push_back("..\\data\\brands\\_dev\\" + m + "\\" + m + ".pngx");
    }
    rutas.push_back(LOGO_SIN_MARCA);
    return rutas;
}

// Rebuilds the brand row from the makers of the elements now shown, so it has to run after the
// rule set's restrictions have removed theirs. Each logo's name holds the maker in lower case;
// that is the key that marcaElegida returns and elementos is narrowed by.
void DialogoElementSelector::fillBrandCarrousel(WdgCarrousel& elementos) {
    if (!marcas) return;
    // 1.
    if (elementos.items.empty()) {
        marcas->clearItems(false);
        return;
    }
    // 2.
    std::vector<std::string> fabricantes;
    for (const WdgCarrouselItem* item : elementos.items)
        if (item->data) fabricantes.push_back(toLower(item->data->getFabricante()));
    // The order serves twice: std::unique merges only neighbours, and the binary search below
    // needs a sorted list. Makers written "Abc" and "ABC" end up as one entry, "abc".
    std::sort(fabricantes.begin(), fabricantes.end());
    fabricantes.erase(std::unique(fabricantes.begin(), fabricantes.end()), fabricantes.end());
    // 3. The same makers: the row and its choice stay, and a chosen maker narrows the refilled
    // elements again, so that the row and the elements shown agree.
    if (marcas->items.size() == fabricantes.size() + 1) {
        // The extra one in the count is the all-makers logo, whose empty name is left out of the
        // comparison. A row of "", "a", "b" agrees with the makers a and b, since 3 = 2 + 1, but
        // not with a and c, because b is not found.
        bool iguales = true;
        for (const WdgCarrouselItem* item : marcas->items)
            if (!item->name.empty() && !std::binary_search(fabricantes.begin(), fabricantes.end(), toLower(item->name)))
                iguales = false;
        if (iguales) {
            const std::string clave = marcaElegida();
            if (clave.empty()) return;
            const std::size_t antes = elementos.items.size();
            for (int i = static_cast<int>(elementos.items.size()) - 1; i >= 0; --i) {
                const ElementoJuego* e = elementos.items[static_cast<std::size_t>(i)]->data;
                if (!e || toLower(e->getFabricante()) != clave) elementos.removeItem(i);
            }
            // Tells the page only if something was removed, as the selection may then rest on
            // another element. At least one element remains, because the chosen maker was just
            // found among them.
            if (elementos.items.size() != antes) onSelectionChanged(&elementos);
            return;
        }
    }
    // 4. A logo shown before is taken again as it is: no picture loads for it.
    marcas->clearItems(false);
    // Looks for the key in ownedItems, which still holds the logos after clearItems(false).
    // Failing that, it tries the files in turn: the photo's constructor throws for a file it
    // cannot use, and the first that works ends the search.
    const auto logo = [&](const std::vector<std::string>& rutas, const std::string& clave) {
        for (WdgCarrouselItem* visto : marcas->ownedItems)
            if (visto->name == clave) {
                marcas->addItem(visto);
                return;
            }
        bombaMensajes();
        for (const std::string& ruta : rutas) {
            try {
                auto* item = new WdgCarrouselItemPhoto(ruta);
                item->name = clave;
                marcas->addItem(item);
                return;
            } catch (const std::exception&) {
                // The next file; a maker without any gets no logo.
            }
        }
    };
    // Added first and with an empty key, which both step 3 above and elegirMarca take to mean no
    // narrowing by maker.
    logo({TODAS_LAS_MARCAS}, "");
    for (const std::string& m : fabricantes) logo(logosMarca(m), m);
}

// An empty result means either that there is no brand row or that all makers are chosen; callers
// treat both alike.
std::string DialogoElementSelector::marcaElegida() const {
    if (!marcas || marcas->items.empty()) return {};
    return marcas->items[static_cast<std::size_t>(marcas->selected) % marcas->items.size()]->name;
}

void DialogoElementSelector::elegirMarca() {
    // Read before the refill, because afterFill calls fillBrandCarrousel, which may rebuild the
    // row and lose the choice.
    const std::string clave = marcaElegida();
    WdgCarrousel& primero = *carrousel(0);
    // The full list has to come back first, since an earlier maker's narrowing removed the other
    // elements. Going straight from maker a to maker b would otherwise leave an empty row.
    rellenar(0, reglas, rellenarPrimero);
    if (!clave.empty()) {
        for (int i = static_cast<int>(primero.items.size()) - 1; i >= 0; --i) {
            const ElementoJuego* e = primero.items[static_cast<std::size_t>(i)]->data;
            if (!e || toLower(e->getFabricante()) != clave) primero.removeItem(i);
        }
    }
    onSelectionChanged(&primero);
}

// ---- the table page ----------------------------------------------------------------------------

DialogoTableSelector::DialogoTableSelector(void* owner, CEGUI::Window* host, CatalogosContenido& cat)
    : DialogoElementSelector(owner, host, {false}), catalogos(cat) {
    WdgCarrousel& mesas = *carrousel(0);
    mesas.leftCount = mesas.rightCount = 1;
    mesas.minScale = 1.0f;
    mesas.spacing = 1;
    mesas.autoSize = false;
    mesas.mode = 1;

    colores = carruselPropio(true);
    colores->leftCount = colores->rightCount = 3;
    colores->minScale = 1.0f;
    colores->maxSideAlpha = 0.5f;
    colores->spacing = -1;
    colores->window->setAlwaysOnTop(true);

    crearCarruselMarcas();

    telas = carruselPropio(false);
    uso = barraPasos(window);
    uso->addListener(this);
    opciones = std::make_unique<OptionsLayout>(window);
    opciones->addRow({"_18_", telas.get(), nullptr});
    opciones->addRow({"_299_", uso.get(), nullptr});
    uso->setFraction(TableChoice{}.clothUse);

    // The swatches' material: without its picture the colours are offered by name.
    try {
        muestra.program.buildShared(ShaderInfo(SHADER_MUESTRA));
    } catch (const std::exception&) {
        muestra.program.release();
    }
    const auto etapa = std::make_shared<TextureStage>(1, TextureStage::kRefraction, 1, "colormap", -1, 1.0f);
    // The stage is added only if the picture loads. fillClothColours later tests for an empty
    // stage list to decide between swatches and names.
    if (loadTexture(utf8ToWide(TEXTURA_MUESTRA), etapa, "")) muestra.addTextureStage(etapa);
    muestra.transparent = true;

    // Placed last because both calls reach through opciones, colores and the brand row, which have
    // to exist by then.
    layoutExtras(tamanoHost()[0], tamanoHost()[1]);
    layout();
}

DialogoTableSelector::~DialogoTableSelector() {
    // The swatches share the prepared material's program and picture: they go first.
    colores->release();
    telas->release();
    uso->release();
    opciones.reset();
    muestra.removeTextureStage(-1);
    muestra.program.release();
}

// A cloth fits if there is no rule set, if the two share a pack, if the cloth names no pack, or if
// the rule set's packs yield no game type flags. A cloth with pack "a" under a rule set with pack
// "b" is thus left out only when those flags are not zero.
bool DialogoTableSelector::tapeteDeLasReglas(const Tapete& t, const ReglasBillar* r) {
    if (!r) return true;
    for (const std::string& pack : t.packs)
        if (std::find(r->packs.begin(), r->packs.end(), pack) != r->packs.end()) return true;
    return t.packs.empty() || gameTypeFlags(r->packs) == 0;
}

// Stricter than tapeteDeLasReglas: a cloth that names no game type does not count here. The result
// only steers which cloth is selected at first, not which cloths are offered.
bool DialogoTableSelector::tapeteDelJuego(const Tapete& t, const ReglasBillar* r) {
    if (!r || t.gameTypes.empty()) return false;
    return std::any_of(r->gameTypes.begin(), r->gameTypes.end(), [&](const std::string& tipo) { return t.admiteTipoJuego(tipo); });
}

std::string DialogoTableSelector::velocidadTapete(const Tapete& t, const ReglasBillar* r) {
    static constexpr std::array<double, 4> CARAMBOLA{0.0035, 0.0055, 0.0065, 0.0085};
    static constexpr std::array<double, 4> OTROS{0.0086, 0.0087, 0.011, 0.013};
    static constexpr std::array<const char*, 4> PALABRAS{"very fast", "fast", "medium", "slow"};
    const bool carambola = r && !r->packs.empty() && r->packs.front() == "carom";
    const std::array<double, 4>& umbrales = carambola ? CARAMBOLA : OTROS;
    const double valor = t.rollCurve ? t.rollCurve->evaluar(0.1) : 0.0;
    for (std::size_t i = 0; i < umbrales.size(); ++i)
        if (umbrales[i] >= valor) return PALABRAS[i];
    return "very slow";
}

void DialogoTableSelector::afterFill(std::size_t, ReglasBillar*) {
    // Comes first because it also removes the tables that the rule set does not allow; the brand
    // row is then built from the tables that remain.
    fillClothCarrousel();
    fillBrandCarrousel(*carrousel(0));
    layout();
}

void DialogoTableSelector::fillClothCarrousel() {
    // 1.
    const ElementoJuego* antes = elementoActual(*telas);
    RestriccionesPartida restricciones;
    const bool restringido = reglas && reglas->getConfigTiempo(restricciones);
    // 2-3.
    telas->clearItems(true);
    const std::vector<std::string>& tapetesPermitidos = restricciones.tapetesPermitidos();
    int elegido = -1;
    int delJuego = -1;
    for (const auto& t : catalogos.tapetes) {
        if (!t || !tapeteDeLasReglas(*t, reglas)) continue;
        const std::string nombre = t->getIdentificador();
        if (restringido && !tapetesPermitidos.empty() &&
            std::find(tapetesPermitidos.begin(), tapetesPermitidos.end(), nombre) == tapetesPermitidos.end())
            continue;
        // The label shows the shortened name and the speed, as in "abc (medium)", while name keeps
        // the full identifier. The unique_ptr holds the item until it is handed to addItem, so an
        // exception before that leaks nothing.
        auto item = std::make_unique<WdgCarrouselItemText>(recortar(nombre, LARGO_NOMBRE) + " (" + velocidadTapete(*t, reglas) + ")");
        item->data = t.get();
        item->name = nombre;
        // 4.
        if (t.get() == antes) elegido = static_cast<int>(telas->items.size());
        // The item count before addItem is the index this cloth is about to get. Only the first
        // cloth of the game is noted.
        if (delJuego < 0 && tapeteDelJuego(*t, reglas)) delJuego = static_cast<int>(telas->items.size());
        telas->addItem(item.release());
    }
    // Without a cloth to keep (the first set-up), the first cloth of the rule set's game: the
    // catalogue's first cloth may be another game's, a heated carom cloth under a pool game.
    telas->selectIndex(elegido >= 0 ? elegido : std::max(delJuego, 0), false);
    // 5-6.
    telas->setEnabled(true);
    opciones->layout();
    // Needs the cloth selected above, whose colours it turns into swatches.
    fillClothColours();
    // 7.
    const bool desgasteFijo = restringido && restricciones.desgasteFijo() != -1.0f;
    // A value of -1 leaves the wear to the player. Any other value is put on the bar, which is
    // then disabled so that it stays there.
    if (desgasteFijo) uso->setFraction(restricciones.desgasteFijo());
    uso->setEnabled(!desgasteFijo);
    // 8. (the last table first, so that the indices before it stay valid)
    WdgCarrousel& mesas = *carrousel(0);
    if (restringido) {
        const std::vector<std::string>& permitidas = restricciones.mesasPermitidas();
        for (int i = static_cast<int>(mesas.items.size()) - 1; i >= 0; --i) {
            const auto* mesa = dynamic_cast<const Mesa*>(mesas.items[static_cast<std::size_t>(i)]->data);
            bool queda = mesa != nullptr;
            if (queda && !permitidas.empty())
                queda = std::find(permitidas.begin(), permitidas.end(), mesa->getIdentificador()) != permitidas.end();
            if (queda) {
                // std::atoi reads the leading digits, so "9ft" gives 9, and text that does not
                // start with a number gives 0. Both limits are inclusive: with 7 and 9, a table of
                // 9 stays and one of 10 goes.
                const int pies = std::atoi(mesa->tableSize.c_str());
                queda = pies >= restricciones.limiteInferior && pies <= restricciones.limiteSuperior;
            }
            if (!queda) mesas.removeItem(i);
        }
    }
    // 9.
    elegirRecordado(mesas, reglas);
    // Comes last, since the label and the table photo are made from the cloth and colour chosen
    // above.
    onSelectionChanged(&mesas);
}

void DialogoTableSelector::fillClothColours() {
    // 1. The colours remembered are the swatches' own copies, which go with the swatches: the
    // carrousel keeps the cloth's colour of the same identifier instead.
    for (auto& [clave, recordado] : colores->rememberedSelection)
        for (const auto& [copia, original] : copiasColores)
            if (recordado == copia) recordado = original;
    // The pairs are dropped only after the loop above has used them, and before clearItems frees
    // the copies they point at.
    copiasColores.clear();
    colores->clearItems(true);
    nombresColores.clear();
    // A static_cast is enough because fillClothCarrousel puts nothing but Tapete elements into
    // telas. The result is null when no cloth is offered.
    auto* tapete = static_cast<Tapete*>(elementoActual(*telas));
    // 2-3. Each swatch owns a copy of its colour, under the rule set's pack list.
    if (tapete) {
        for (ColorTapete& color : tapete->colours) {
            auto copia = std::make_unique<ColorTapete>(color);
            // Pairs the copy with the address of the colour inside the cloth, so the cloth's
            // colours must not be moved or resized while the pair or a remembered choice taken
            // from it is in use.
            copiasColores.emplace_back(copia.get(), &color);
            // onSelectionChanged remembers a choice under the element's own pack list. With the
            // rule set's list on the copy, the choice lands under the key that elegirRecordado
            // looks up at the next refill.
            if (reglas) copia->packs = listaPacks(*reglas);
            std::array<float, 3> tinte{1, 1, 1};
            // Components are scaled by six for the swatch, so 0.1 becomes 0.6. A component the
            // colour does not have stays at 1.
            for (std::size_t i = 0; i < 3 && i < color.components.size(); ++i) tinte[i] = color.components[i] * 6.0f;
            // Without the cloth picture a swatch cannot take its size: the colour is offered
            // by its name instead.
            WdgCarrouselItem* item = nullptr;
            if (!muestra.getTextureStages().empty()) {
                item = new WdgCarrouselItemClothColor(muestra, tinte, copia.release());
            } else {
                item = new WdgCarrouselItemText(color.getNombre());
                item->data = copia.release();
                // Nothing else owns the copy, unlike the catalogue cloths shown in telas, so the
                // item has to free it.
                item->ownsData = true;
            }
            item->name = color.getNombre();
            nombresColores.push_back(item->name);
            colores->addItem(item);
        }
    }
    colores->selectIndex(0, false);
    // 4.
    elegirRecordado(*colores, reglas);
    // Follows the restored choice, because this call stores the current colour as the remembered
    // one; made any sooner, it would put the first colour in its place.
    onSelectionChanged(colores.get());
    layout();
}

// Without a table the default choice is returned whole, even if a cloth or a wear has been set.
TableChoice DialogoTableSelector::getSelection() const {
    TableChoice t;
    if (carrousel(0)->items.empty()) return t;
    t.table = static_cast<Mesa*>(elementoElegido(0));
    t.cloth = static_cast<Tapete*>(elementoActual(*telas));
    // The colour goes by its name, which is what the match engine finds it by in the cloth.
    if (!colores->items.empty()) t.clothColour = colores->items[static_cast<std::size_t>(colores->selected)]->name;
    // Converted before dividing, as a whole-number division would drop the fraction: 25 of 100
    // steps gives 0.25.
    t.clothUse = static_cast<float>(uso->selected) / static_cast<float>(uso->stepCount);
    return t;
}

// A new maker or a new cloth changes other carrousels first. Both branches return at once because
// elegirMarca and fillClothColours end by calling this method again, for the tables or the
// colours, and that call updates the photo and the label.
void DialogoTableSelector::onSelectionChanged(WdgCarrousel* c) {
    DialogoElementSelector::onSelectionChanged(c);
    if (c == marcas.get()) {
        elegirMarca();
        return;
    }
    if (c == telas.get()) {
        fillClothColours();
        return;
    }
    // 1. The table photo in the chosen colour.
    const auto* color = dynamic_cast<const ColorTapete*>(elementoActual(*colores));
    WdgCarrousel& mesas = *carrousel(0);
    // A photo can be tinted only with three components. They are passed on as they are, without
    // the factor the swatches use.
    if (color && !mesas.items.empty() && color->components.size() >= 3) {
        if (auto* foto = dynamic_cast<WdgCarrouselItemTablePhoto*>(mesas.items[static_cast<std::size_t>(mesas.selected)]))
            foto->setClothColour(color->components[0], color->components[1], color->components[2]);
    }
    // 2.
    auto* boton = reinterpret_cast<WdgButtonFlash*>(extra);
    const ElementoJuego* mesa = elementoElegido(0);
    if (!boton || !mesa) return;
    // Replaces the label set by the base, which knows only the table here because cloths and
    // colours are not in principales. The result reads like "table, cloth colour".
    std::string etiqueta = mesa->getIdentificador();
    if (const ElementoJuego* tapete = elementoActual(*telas)) etiqueta += ", " + tapete->getIdentificador();
    if (color) etiqueta += " " + color->getNombre();
    boton->setSideLabel(etiqueta);
}

void DialogoTableSelector::layoutExtras(float, float) { colocarOpciones(*opciones, tamanoPagina()[1]); }

void DialogoTableSelector::layout() {
    // 1-2.
    colocarMarcas();
    const std::array<float, 2> host = tamanoHost();
    layoutExtras(host[0], host[1]);
    // 3-4. s and c of the table photo: the room right of it shrinks with the window.
    const float W = host[0];
    // A host 1920 wide gives s 80 and c 100; one 800 wide gives s 40 and c 50.
    const float s = (W - 800) * 40 / 1120 + 40;
    const float c = 100 + (W - 1920) * 40 / 896;
    colocarFotos(*carrousel(0), *colores, s, c, 7);
}

void DialogoTableSelector::draw() {
    DialogoElementSelector::draw();
    colores->update();
    marcas->update();
    uso->update();
    telas->update();
}

// ---- the ball-set page -------------------------------------------------------------------------

DialogoBallsetSelector::DialogoBallsetSelector(void* owner, CEGUI::Window* host)
    : DialogoElementSelector(owner, host, {false, true}) {
    WdgCarrousel& juegos = *carrousel(0);
    juegos.leftCount = juegos.rightCount = 1;
    juegos.minScale = 1.0f;
    juegos.spacing = 1;
    juegos.autoSize = false;
    juegos.mode = 1;
    WdgCarrousel& blancas = *carrousel(1);
    blancas.leftCount = blancas.rightCount = 2;
    blancas.minScale = 1.0f;
    blancas.maxSideAlpha = 0.5f;
    blancas.spacing = 0;
    blancas.window->setAlwaysOnTop(true);

    crearCarruselMarcas();
    suciedad = barraPasos(window);
    suciedad->addListener(this);
    opciones = std::make_unique<OptionsLayout>(window);
    opciones->addRow({"_22_", suciedad.get(), nullptr});
    suciedad->setFraction(BallsetChoice{}.dirtiness);

    layoutExtras(tamanoHost()[0], tamanoHost()[1]);
    layout();
}

DialogoBallsetSelector::~DialogoBallsetSelector() {
    suciedad->release();
    opciones.reset();
}

void DialogoBallsetSelector::afterFill(std::size_t, ReglasBillar*) {
    WdgCarrousel& juegos = *carrousel(0);
    WdgCarrousel& blancas = *carrousel(1);
    // 1.
    RestriccionesPartida restricciones;
    const bool restringido = reglas && reglas->getConfigTiempo(restricciones);
    if (restringido) {
        // Filters before the remembered choices are looked up and before the makers are collected,
        // so that neither step sees a forbidden element.
        quitarNoPermitidos(juegos, restricciones.juegosBolasPermitidos());
        quitarNoPermitidos(blancas, restricciones.bolasBlancasPermitidas());
    }
    elegirRecordado(juegos, reglas);
    elegirRecordado(blancas, reglas);
    // The ball set is announced before the cue ball because its handler may add the set's own cue
    // ball and select it. The cue ball restored above therefore stays only if the row has no such
    // ball.
    onSelectionChanged(&juegos);
    onSelectionChanged(&blancas);
    // 2.
    fillBrandCarrousel(juegos);
    layout();
    // 3.
    const bool suciedadFija = restringido && restricciones.suciedadFija() != -1.0f;
    // As with the cloth wear, -1 leaves the dirtiness free and any other value is set and locks
    // the bar.
    if (suciedadFija) suciedad->setFraction(restricciones.suciedadFija());
    suciedad->setEnabled(!suciedadFija);
}

void DialogoBallsetSelector::onSelectionChanged(WdgCarrousel* c) {
    DialogoElementSelector::onSelectionChanged(c);
    if (c == marcas.get()) {
        elegirMarca();
        return;
    }
    // Only a change of ball set goes further. This also ends the nested call for the cue balls at
    // the bottom of the method, which would otherwise repeat without end.
    if (c != carrousel(0)) return;
    WdgCarrousel& blancas = *carrousel(1);
    // 1. The own cue ball added for the set before goes again (a refill may have dropped it).
    if (blancaAgregada) {
        // The remembered pointer is only compared here, not read through, so it does no harm if
        // its ball set has since left the row.
        const int i = indiceDe(blancas, blancaAgregada);
        if (i >= 0) {
            blancas.selectIndex(i, false);
            blancas.removeItem(i);
        }
        blancaAgregada = nullptr;
    }
    auto* juego = dynamic_cast<RackBolas*>(elementoElegido(0));
    if (!juego) return;
    // 2.
    blancas.setVisible(juego->acceptCueBall);
    // Hiding the row is not enough: etiquetaEleccion leaves out only what is disabled.
    blancas.setEnabled(juego->acceptCueBall);
    // 3. The carrousel keeps the item it made for this cue ball before; else a photo of it.
    if (juego->acceptCueBall && !juego->shareCueBall) {
        WdgCarrouselItem* item = nullptr;
        for (WdgCarrouselItem* propio : blancas.ownedItems)
            if (propio->data == &juego->ownCueBall) item = propio;
        if (!item) {
            try {
                item = new WdgCarrouselItemPhoto(rutaPreview(juego->ownCueBall));
            } catch (const std::exception&) {
                item = new WdgCarrouselItemText(recortar(juego->ownCueBall.getNombre(), LARGO_NOMBRE));
            }
            // The cue ball is a member of the ball set, so the item merely points at it and the
            // set has to outlive the item.
            item->data = &juego->ownCueBall;
            item->name = juego->ownCueBall.getIdentificador();
        }
        blancas.addItem(item);
        blancaAgregada = &juego->ownCueBall;
        // The added item gets its size from refreshItems in colocarFotos, so the page is laid out
        // again.
        layout();
    }
    // 4. The item added for it, else the catalogue's cue ball of its name (a shared own cue
    // ball is a catalogue element of its own).
    int propia = indiceDe(blancas, &juego->ownCueBall);
    const std::string nombrePropia = juego->ownCueBall.getIdentificador();
    // Runs only while propia is -1: a match by address skips the loop, and the first match by name
    // ends it.
    for (std::size_t i = 0; propia < 0 && i < blancas.items.size(); ++i)
        if (blancas.items[i]->data && blancas.items[i]->data->getIdentificador() == nombrePropia)
            propia = static_cast<int>(i);
    if (propia >= 0) blancas.selectIndex(propia, true);
    // 5.
    onSelectionChanged(&blancas);
}

void DialogoBallsetSelector::layoutExtras(float, float) { colocarOpciones(*opciones, tamanoPagina()[1]); }

void DialogoBallsetSelector::layout() {
    colocarMarcas();
    const std::array<float, 2> host = tamanoHost();
    layoutExtras(host[0], host[1]);
    // Room kept free on the right: 100 for a host 1280 wide, 120 for one 1920 wide. The divisor 5
    // makes the cue balls a fifth of the photo height, so 140 beside photos 700 high.
    const float s = (host[0] - 1280) * 20 / 640 + 100;
    colocarFotos(*carrousel(0), *carrousel(1), s, 100, 5);
}

void DialogoBallsetSelector::draw() {
    DialogoElementSelector::draw();
    marcas->update();
    suciedad->update();
}

// ---- the venue page ----------------------------------------------------------------------------

DialogoLocationSelector::DialogoLocationSelector(void* owner, CEGUI::Window* host)
    : DialogoElementSelector(owner, host, {false}) {
    WdgCarrousel& venues = *carrousel(0);
    venues.leftCount = venues.rightCount = 1;
    venues.minScale = 0.3f;
    venues.autoSize = false;
    venues.mode = 2;
    venues.acceleration = 70;
    createChildWindow(info, "Felt9/StaticText", {CEGUI::UDim(0.05f, 0), CEGUI::UDim(1, -150)}, window, nullptr,
                      {CEGUI::UDim(0.95f, 0), CEGUI::UDim(0, 500)});
    // Starts hidden, but updateVenueInfo writes its text regardless, so the text is current when
    // the window is shown.
    info->hide();
    info->setAlpha(0.75f);
    if (info->isPropertyPresent("VertFormatting")) cegui07::setProperty(info, "VertFormatting", "TopAligned");
    layout();
}

void DialogoLocationSelector::afterFill(std::size_t, ReglasBillar*) { layout(); }

void DialogoLocationSelector::onSelectionChanged(WdgCarrousel* c) {
    DialogoElementSelector::onSelectionChanged(c);
    updateVenueInfo();
}

void DialogoLocationSelector::layoutExtras(float, float) {
    const std::array<float, 2> pagina = tamanoPagina();
    info->setPosition(pixels(pagina[0] * 0.05f, pagina[1] - 150));
    // The description is wrapped to the parent's width, so a new size needs the text built again.
    updateVenueInfo();
}

void DialogoLocationSelector::layout() {
    WdgCarrousel& venues = *carrousel(0);
    if (venues.items.empty()) return;
    const std::array<float, 2> host = tamanoHost();
    const std::array<float, 2> pagina = tamanoPagina();
    const float my = host[1] - pagina[1];
    const std::array<float, 3>& primera = venues.items.front()->size;
    const float r = primera[1] > 0 && primera[0] > 0 ? primera[0] / primera[1] : 16.0f / 9.0f;
    // 1-2.
    const float a = std::max(1.0f, host[1] - my - 170 - 85);
    // The photo may fill the free height, but no more than 60% of the page's width less 100. With
    // a 1080 high host, a 1600 x 1000 page and 16:9 photos, a is 745, which would allow a width of
    // 1324; the limit of 860 wins, the height becomes 484 and the spacing -(860 + 100) x 0.3 =
    // -288.
    const float w = std::max(1.0f, std::min(a * r, pagina[0] * 0.6f - 100));
    const float h = std::min(w / r, a);
    // 3.
    venues.spacing = -(w + 100) * 0.3f;
    venues.setSize(w + 100, h, 0);
    venues.refreshItems(w, h, 0);
    venues.setPosition(pagina[0] / 2, pagina[1] - 85, 0);
}

void DialogoLocationSelector::updateVenueInfo() {
    const ElementoJuego* venue = elementoElegido(0);
    // With no venue to show, the previous text stays.
    if (!venue) return;
    // A venue read by the installed venue maker keeps its "location" text; any other element
    // has it in its document.
    const auto* escenario = dynamic_cast<const Escenario*>(venue);
    const std::string lugar = escenario ? escenario->getLocalizacion() : venue->properties.getString("location");
    // The colour tags are CEGUI text markup: the headings are white and the values grey.
    std::string texto = "[colour='FFFFFFFF']Location name:[colour='FFBBBBBB'] " + venue->getIdentificador();
    if (!lugar.empty()) texto += "\n[colour='FFFFFFFF']Venue:[colour='FFBBBBBB'] " + lugar;
    const std::string descripcion = venue->textoTraducido();
    if (!descripcion.empty()) {
        const CEGUI::Font* fuente = info->getFont();
        const int anchoO = fuente ? std::max(1, static_cast<int>(fuente->getTextExtent("O"))) : 8;
        // The same 95% of the parent's width that the info window was created with. For a parent
        // 1600 wide that is 1520 pixels, or about 152 letters when an "O" takes 10. The "O" stands
        // for every letter, so the fit is an estimate.
        const int ancho = static_cast<int>(info->getParentPixelSize().d_width * 0.95f);
        texto += "\n \n" + wrapText(descripcion, anchoO, ancho);
    }
    cegui07::setText(info, texto);
}
