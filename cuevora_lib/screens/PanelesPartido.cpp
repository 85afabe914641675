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
#include "gui/WdgButtonFlash.h"
#include "gui/WdgCarrouselItemPhoto.h"
#include "gui/WdgCarrouselItemText.h"
#include "gui/WdgCarrouselStepbar.h"
#include "gui/WidgetBuilder.h"
#include "physics/Mesa.h"
#include "physics/RackBolas.h"
#include "physics/Spline.h"
#include "physics/Tapete.h"
#include "rules/OpcionReglaBillar.h"
#include "rules/ReglasBillar.h"
#include "rules/RestriccionesPartida.h"
#include "screens/PantallaPartido.h"

namespace {

// Room of one carrousel in the column, pixels, and the column's distance from the panel's top.
constexpr float ALTO_FILA = 120.0f;
constexpr float MARGEN_SUPERIOR = 30.0f;

// The brand carrousel's all-makers logo and the logo of a maker without one of its own.
constexpr const char* TODAS_LAS_MARCAS = "..\\Data\\common\\textures\\gui\\all_black.png";
constexpr const char* LOGO_SIN_MARCA = "..\\Data\\common\\textures\\gui\\placeholders\\no_manufacturer_preview.png";

}  // namespace

// ---- the column of carrousels ------------------------------------------------------------------

PanelCarrouseles::PanelCarrouseles(void* owner, CEGUI::Window* host) : GUIPanel(owner, host) {}

PanelCarrouseles::~PanelCarrouseles() {
    // The items go before the windows they are drawn in.
    for (auto& c : carrouseles) c->release();
}

WdgCarrousel* PanelCarrouseles::agregarCarrusel(std::unique_ptr<WdgCarrousel> propio) {
    if (!propio) propio = std::make_unique<WdgCarrousel>(window, false);
    propio->addListener(this);
    carrouseles.push_back(std::move(propio));
    colocar();
    return carrouseles.back().get();
}

void PanelCarrouseles::colocar() {
    const CEGUI::Sizef area = window->getPixelSize();
    for (std::size_t i = 0; i < carrouseles.size(); ++i)
        carrouseles[i]->setPosition(area.d_width / 2, area.d_height - MARGEN_SUPERIOR - ALTO_FILA * static_cast<float>(i), 0);
}

void PanelCarrouseles::resize(int width, int height) {
    GUIPanel::resize(width, height);
    colocar();
}

void PanelCarrouseles::draw() {
    for (auto& c : carrouseles) c->update();
}

// ---- element selectors -------------------------------------------------------------------------

bool DialogoElementSelector::selectElement(std::size_t indice, const std::string& nombre) {
    WdgCarrousel& c = *carrousel(indice);
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        if (c.items[i]->data && c.items[i]->data->getIdentificador() == nombre) {
            c.selectIndex(static_cast<int>(i), false);
            return true;
        }
    }
    return false;
}

ElementoJuego* DialogoElementSelector::elementoElegido(std::size_t indice) const {
    const WdgCarrousel& c = *carrousel(indice);
    if (c.items.empty()) return nullptr;
    return c.items[static_cast<std::size_t>(c.selected) % c.items.size()]->data;
}

std::string DialogoElementSelector::etiquetaEleccion() const {
    std::string etiqueta;
    for (const auto& c : carrouseles) {
        if (!c->enabled || !c->isEnabled() || c->items.empty()) continue;
        const ElementoJuego* e = c->items[static_cast<std::size_t>(c->selected) % c->items.size()]->data;
        if (!e) continue;
        if (!etiqueta.empty()) etiqueta += ", ";
        etiqueta += e->getIdentificador();
    }
    return etiqueta;
}

void DialogoElementSelector::onSelectionChanged(WdgCarrousel* c) {
    beforeSelectionChange(c);
    if (auto* boton = reinterpret_cast<WdgButtonFlash*>(extra)) boton->setSideLabel(etiquetaEleccion());
    if (!reglas || !c || c->items.empty()) return;
    if (ElementoJuego* e = c->items[static_cast<std::size_t>(c->selected) % c->items.size()]->data)
        c->rememberedFor(reglas->gameTypes) = e;
}

WdgCarrousel* DialogoElementSelector::agregarCarruselMarcas() {
    marcas = agregarCarrusel();
    marcas->leftCount = marcas->rightCount = 3;
    marcas->minScale = 0.8f;
    marcas->maxSideAlpha = 0.35f;
    marcas->spacing = 0;
    marcas->acceleration = 30;
    marcas->hideButtons();
    return marcas;
}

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

void DialogoElementSelector::fillBrandCarrousel(const WdgCarrousel& elementos) {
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
    std::sort(fabricantes.begin(), fabricantes.end());
    fabricantes.erase(std::unique(fabricantes.begin(), fabricantes.end()), fabricantes.end());
    // 3.
    if (marcas->items.size() == fabricantes.size() + 1) {
        bool iguales = true;
        for (const WdgCarrouselItem* item : marcas->items)
            if (!item->name.empty() && !std::binary_search(fabricantes.begin(), fabricantes.end(), toLower(item->name)))
                iguales = false;
        if (iguales) return;
    }
    // 4. A logo shown before is taken again as it is: no picture loads for it.
    marcas->clearItems(false);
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
    logo({TODAS_LAS_MARCAS}, "");
    for (const std::string& m : fabricantes) logo(logosMarca(m), m);
}

std::string DialogoElementSelector::marcaElegida() const {
    if (!marcas || marcas->items.empty()) return {};
    return marcas->items[static_cast<std::size_t>(marcas->selected) % marcas->items.size()]->name;
}

void DialogoElementSelector::elegirMarca() {
    const std::string clave = marcaElegida();
    WdgCarrousel& primero = *carrousel(0);
    beforeFill(0, reglas);
    if (rellenarPrimero) rellenarPrimero();
    afterFill(0, reglas);
    if (!clave.empty()) {
        for (int i = static_cast<int>(primero.items.size()) - 1; i >= 0; --i) {
            const ElementoJuego* e = primero.items[static_cast<std::size_t>(i)]->data;
            if (!e || toLower(e->getFabricante()) != clave) primero.removeItem(i);
        }
    }
    onSelectionChanged(&primero);
}

DialogoTableSelector::DialogoTableSelector(void* owner, CEGUI::Window* host, CatalogosContenido& cat)
    : DialogoElementSelector(owner, host), catalogos(cat) {
    agregarCarrusel();  // tables
    agregarCarrusel();  // cloths
    agregarCarrusel();  // colours
    auto barra = std::make_unique<WdgCarrouselStepbar>(window, 100);
    uso = barra.get();
    agregarCarrusel(std::move(barra));
    agregarCarruselMarcas();
}

bool DialogoTableSelector::tapeteDeLasReglas(const Tapete& t, const ReglasBillar* r) {
    if (!r) return true;
    for (const std::string& pack : t.packs)
        if (std::find(r->packs.begin(), r->packs.end(), pack) != r->packs.end()) return true;
    return t.packs.empty() || gameTypeFlags(r->packs) == 0;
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
    fillClothCarrousel();
    fillBrandCarrousel(*carrousel(0));
}

void DialogoTableSelector::fillClothCarrousel() {
    // 1.
    const ElementoJuego* antes = elementoElegido(1);
    RestriccionesPartida restricciones;
    const bool restringido = reglas && reglas->getConfigTiempo(restricciones);
    // 2-3.
    WdgCarrousel& telas = *carrousel(1);
    telas.clearItems(true);
    const std::vector<std::string>& tapetesPermitidos = restricciones.tapetesPermitidos();
    int elegido = 0;
    for (const auto& t : catalogos.tapetes) {
        if (!t || !tapeteDeLasReglas(*t, reglas)) continue;
        const std::string nombre = t->getIdentificador();
        if (restringido && !tapetesPermitidos.empty() &&
            std::find(tapetesPermitidos.begin(), tapetesPermitidos.end(), nombre) == tapetesPermitidos.end())
            continue;
        auto item = std::make_unique<WdgCarrouselItemText>(nombre + " (" + velocidadTapete(*t, reglas) + ")");
        item->data = t.get();
        item->name = nombre;
        // 4.
        if (t.get() == antes) elegido = static_cast<int>(telas.items.size());
        telas.addItem(item.release());
    }
    telas.selectIndex(elegido, false);
    // 5-6.
    telas.setEnabled(true);
    fillClothColours();
    // 7.
    const bool desgasteFijo = restringido && restricciones.desgasteFijo() != -1.0f;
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
                const int pies = std::atoi(mesa->tableSize.c_str());
                queda = pies >= restricciones.limiteInferior && pies <= restricciones.limiteSuperior;
            }
            if (!queda) mesas.removeItem(i);
        }
    }
    // 9.
    if (reglas) mesas.selectByKey(reglas->gameTypes);
    onSelectionChanged(&mesas);
}

void DialogoTableSelector::fillClothColours() {
    WdgCarrousel& c = *carrousel(2);
    const std::string antes = c.items.empty() ? std::string() : c.items[static_cast<std::size_t>(c.selected)]->name;
    c.clearItems(true);
    nombresColores.clear();
    const auto* tapete = static_cast<const Tapete*>(elementoElegido(1));
    int elegido = 0;
    if (tapete) {
        for (const ColorTapete& color : tapete->colours) {
            auto item = std::make_unique<WdgCarrouselItemText>(color.getNombre());
            item->name = color.getNombre();
            if (item->name == antes) elegido = static_cast<int>(c.items.size());
            nombresColores.push_back(item->name);
            c.addItem(item.release());
        }
    }
    c.selectIndex(elegido, false);
}

TableChoice DialogoTableSelector::getSelection() const {
    TableChoice t;
    if (carrousel(0)->items.empty()) return t;
    t.table = static_cast<Mesa*>(elementoElegido(0));
    t.cloth = static_cast<Tapete*>(elementoElegido(1));
    const WdgCarrousel& colores = *carrousel(2);
    if (!colores.items.empty()) t.clothColour = colores.items[static_cast<std::size_t>(colores.selected)]->name;
    t.clothUse = uso->stepCount > 0 ? static_cast<float>(uso->selected) / static_cast<float>(uso->stepCount) : 0.0f;
    return t;
}

void DialogoTableSelector::onSelectionChanged(WdgCarrousel* c) {
    DialogoElementSelector::onSelectionChanged(c);
    if (c == marcas) {
        elegirMarca();
        return;
    }
    if (c == carrousel(1)) {
        fillClothColours();
        return;
    }
    auto* boton = reinterpret_cast<WdgButtonFlash*>(extra);
    const ElementoJuego* mesa = elementoElegido(0);
    if (!boton || !mesa) return;
    std::string etiqueta = mesa->getIdentificador();
    if (const ElementoJuego* tapete = elementoElegido(1)) etiqueta += ", " + tapete->getIdentificador();
    const WdgCarrousel& colores = *carrousel(2);
    if (!colores.items.empty()) etiqueta += " " + colores.items[static_cast<std::size_t>(colores.selected)]->name;
    boton->setSideLabel(etiqueta);
}

DialogoBallsetSelector::DialogoBallsetSelector(void* owner, CEGUI::Window* host) : DialogoElementSelector(owner, host) {
    agregarCarrusel();  // ball sets
    agregarCarrusel();  // cue balls
    auto barra = std::make_unique<WdgCarrouselStepbar>(window, 100);
    suciedad = barra.get();
    agregarCarrusel(std::move(barra));
    agregarCarruselMarcas();
}

namespace {

// Removes from `c` every item whose element is not named in `permitidos` (an empty list keeps all).
void quitarNoPermitidos(WdgCarrousel& c, const std::vector<std::string>& permitidos) {
    if (permitidos.empty()) return;
    for (int i = static_cast<int>(c.items.size()) - 1; i >= 0; --i) {
        const ElementoJuego* e = c.items[static_cast<std::size_t>(i)]->data;
        if (!e || std::find(permitidos.begin(), permitidos.end(), e->getIdentificador()) == permitidos.end())
            c.removeItem(i);
    }
}

// The index of the item of `c` showing `e`, or -1.
int indiceDe(const WdgCarrousel& c, const ElementoJuego* e) {
    for (std::size_t i = 0; i < c.items.size(); ++i)
        if (c.items[i]->data == e) return static_cast<int>(i);
    return -1;
}

}  // namespace

void DialogoBallsetSelector::afterFill(std::size_t, ReglasBillar*) {
    WdgCarrousel& juegos = *carrousel(0);
    WdgCarrousel& blancas = *carrousel(1);
    RestriccionesPartida restricciones;
    const bool restringido = reglas && reglas->getConfigTiempo(restricciones);
    if (restringido) {
        quitarNoPermitidos(juegos, restricciones.juegosBolasPermitidos());
        quitarNoPermitidos(blancas, restricciones.bolasBlancasPermitidas());
    }
    if (reglas) {
        juegos.selectByKey(reglas->gameTypes);
        blancas.selectByKey(reglas->gameTypes);
    }
    onSelectionChanged(&juegos);
    onSelectionChanged(&blancas);
    fillBrandCarrousel(juegos);
    const bool suciedadFija = restringido && restricciones.suciedadFija() != -1.0f;
    if (suciedadFija) suciedad->setFraction(restricciones.suciedadFija());
    suciedad->setEnabled(!suciedadFija);
}

void DialogoBallsetSelector::onSelectionChanged(WdgCarrousel* c) {
    DialogoElementSelector::onSelectionChanged(c);
    if (c == marcas) {
        elegirMarca();
        return;
    }
    if (c != carrousel(0)) return;
    WdgCarrousel& blancas = *carrousel(1);
    // 1. The own cue ball added for the set before goes again (a refill may have dropped it).
    if (blancaAgregada) {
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
                item = new WdgCarrouselItemText(juego->ownCueBall.getNombre());
            }
            item->data = &juego->ownCueBall;
            item->name = juego->ownCueBall.getIdentificador();
        }
        blancas.addItem(item);
        blancaAgregada = &juego->ownCueBall;
    }
    // 4. The item added for it, else the catalogue's cue ball of its name (a shared own cue
    // ball is a catalogue element of its own).
    int propia = indiceDe(blancas, &juego->ownCueBall);
    const std::string nombrePropia = juego->ownCueBall.getIdentificador();
    for (std::size_t i = 0; propia < 0 && i < blancas.items.size(); ++i)
        if (blancas.items[i]->data && blancas.items[i]->data->getIdentificador() == nombrePropia)
            propia = static_cast<int>(i);
    if (propia >= 0) blancas.selectIndex(propia, true);
    // 5.
    onSelectionChanged(&blancas);
}

DialogoLocationSelector::DialogoLocationSelector(void* owner, CEGUI::Window* host) : DialogoElementSelector(owner, host) {
    agregarCarrusel();  // venues
    createChildWindow(info, "Felt9/StaticText", {CEGUI::UDim(0.05f, 0), CEGUI::UDim(1, -150)}, window, nullptr,
                      {CEGUI::UDim(0.95f, 0), CEGUI::UDim(0, 500)});
    info->hide();
    info->setAlpha(0.75f);
    if (info->isPropertyPresent("VertFormatting")) cegui07::setProperty(info, "VertFormatting", "TopAligned");
}

void DialogoLocationSelector::onSelectionChanged(WdgCarrousel* c) {
    DialogoElementSelector::onSelectionChanged(c);
    updateVenueInfo();
}

void DialogoLocationSelector::updateVenueInfo() {
    const ElementoJuego* venue = elementoElegido(0);
    if (!venue) return;
    // A venue read by the installed venue maker keeps its "location" text; any other element
    // has it in its document.
    const auto* escenario = dynamic_cast<const Escenario*>(venue);
    const std::string lugar = escenario ? escenario->getLocalizacion() : venue->properties.getString("location");
    std::string texto = "[colour='FFFFFFFF']Location name:[colour='FFBBBBBB'] " + venue->getIdentificador();
    if (!lugar.empty()) texto += "\n[colour='FFFFFFFF']Venue:[colour='FFBBBBBB'] " + lugar;
    const std::string descripcion = venue->textoTraducido();
    if (!descripcion.empty()) {
        const CEGUI::Font* fuente = info->getFont();
        const int anchoO = fuente ? std::max(1, static_cast<int>(fuente->getTextExtent("O"))) : 8;
        const int ancho = static_cast<int>(info->getParentPixelSize().d_width * 0.95f);
        texto += "\n \n" + wrapText(descripcion, anchoO, ancho);
    }
    cegui07::setText(info, texto);
}
