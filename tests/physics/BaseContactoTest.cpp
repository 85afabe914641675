#include "physics/BaseContacto.h"
#include "physics/ContactBasisCache.h"
#include "physics/ElementoFisicoMesa.h"
#include "physics/TipoSuperficie.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

namespace {

void esperaMatriz(const BaseContacto::Matriz3& a, const BaseContacto::Matriz3& b, double tol = 0.0) {
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

void esperaVector(const Vector3d& a, const Vector3d& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

const BaseContacto::Matriz3 kIdentidad{1, 0, 0, 0, 1, 0, 0, 0, 1};

}  // namespace

TEST(BaseContacto, VerticalNormalsGiveTheSignedIdentity) {
    const BaseContacto arriba = buildContactBasis({0, 0, 1});
    esperaMatriz(arriba.m, kIdentidad);
    esperaMatriz(arriba.inv, kIdentidad);
    // Downward: minus the identity, not a rotation; its third column is still the normal.
    const BaseContacto abajo = buildContactBasis({0, 0, -2.5});
    esperaMatriz(abajo.m, {-1, 0, 0, 0, -1, 0, 0, 0, -1});
    esperaMatriz(abajo.inv, {-1, 0, 0, 0, -1, 0, 0, 0, -1});
    EXPECT_EQ(abajo.normal(), Vector3d(0, 0, -1));
}

TEST(BaseContacto, HorizontalNormalTakesItsComponentToTheThirdAxis) {
    const BaseContacto b = buildContactBasis({1, 0, 0});
    // Columns t2 = (0, 0, 1), t1 = (0, -1, 0), n = (1, 0, 0).
    esperaMatriz(b.m, {0, 0, 1, 0, -1, 0, 1, 0, 0});
    EXPECT_EQ(b.aLocal({1, 0, 0}), Vector3d(0, 0, 1));
    EXPECT_EQ(b.aLocal({0, 0, 1}), Vector3d(1, 0, 0));
    EXPECT_EQ(b.aMundo({0, 0, 1}), Vector3d(1, 0, 0));
}

TEST(BaseContacto, AnyNormalGivesAnOrthonormalFrameAroundIt) {
    const Vector3d normales[] = {{0.3, -0.2, 0.93}, {-1, 2, 0.5}, {0, 1, 0}, {0.001, 0, -1}, {2, 2, -1e-9}};
    for (const Vector3d& bruta : normales) {
        const Vector3d n = bruta.normalized();
        const BaseContacto b = buildContactBasis(bruta);
        esperaVector(b.normal(), n, 1e-15);
        const Vector3d t2(b.m[0], b.m[3], b.m[6]), t1(b.m[1], b.m[4], b.m[7]);
        EXPECT_NEAR(t1.length(), 1.0, 1e-15);
        EXPECT_NEAR(t2.length(), 1.0, 1e-15);
        EXPECT_NEAR(t1.dot(t2), 0.0, 1e-15);
        EXPECT_NEAR(t1.dot(n), 0.0, 1e-15);
        EXPECT_NEAR(t2.dot(n), 0.0, 1e-15);
        EXPECT_NEAR(t1.z, 0.0, 0.0);  // the first tangent is horizontal
        esperaVector(b.aLocal(n), {0, 0, 1}, 1e-15);
        const Vector3d v(0.7, -1.3, 2.1);
        esperaVector(b.aMundo(b.aLocal(v)), v, 1e-14);
    }
}

TEST(InvertMatrix3, InvertsByCofactorsAndRefusesSingularMatrices) {
    const BaseContacto::Matriz3 a{2, 0, 1, 1, 3, 0, 0, 1, 4};  // determinant 25
    BaseContacto::Matriz3 inv{};
    invertMatrix3(a, inv);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double p = 0;
            for (int k = 0; k < 3; ++k) p += a[3 * i + k] * inv[3 * k + j];
            EXPECT_NEAR(p, i == j ? 1.0 : 0.0, 1e-15) << i << "," << j;
        }
    EXPECT_DOUBLE_EQ(inv[0], 12.0 / 25);

    const BaseContacto::Matriz3 singular{1, 2, 3, 2, 4, 6, 0, 1, 1};
    try {
        invertMatrix3(singular, inv);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Inverse matrix doesn't exist");
    }
}

TEST(ContactBasisCache, SharesOneFramePerNormalAndReseedsWithTheUpwardOne) {
    resetContactBasisCache();
    EXPECT_EQ(contactBasisCacheSize(), 1u);
    const auto arriba = cachedContactBasis({0, 0, 1});
    EXPECT_EQ(contactBasisCacheSize(), 1u);
    esperaMatriz(arriba->m, kIdentidad);

    ElementoFisicoMesa a, b;
    const BaseContacto* pa = contactBasisForNormal(a, {0.6, 0.8, 0});
    EXPECT_EQ(pa, a.basis.get());
    EXPECT_EQ(contactBasisForNormal(b, {0.6, 0.8, -0.0}), pa);  // -0 equals 0 exactly
    EXPECT_EQ(contactBasisCacheSize(), 2u);
    EXPECT_EQ(a.normal(), Vector3d(0.6, 0.8, 0));
    // A normal one bit away is another frame.
    contactBasisForNormal(b, {0.6, std::nextafter(0.8, 1.0), 0});
    EXPECT_NE(b.basis.get(), pa);
    EXPECT_EQ(contactBasisCacheSize(), 3u);
}

TEST(ContactBasisCache, ResetNeverFreesFramesStillInUse) {
    resetContactBasisCache();
    ElementoFisicoMesa bola;
    contactBasisForNormal(bola, {0, -1, 0});
    const BaseContacto copia = *bola.basis;
    resetContactBasisCache();
    EXPECT_EQ(contactBasisCacheSize(), 1u);
    // The ball's frame is still there (AddressSanitizer would report a freed one).
    esperaMatriz(bola.basis->m, copia.m);
    esperaVector(bola.normal(), {0, -1, 0}, 0.0);
}

TEST(ContactBasisCache, LookupsAndResetsFromManyThreadsAgree) {
    std::atomic<bool> fallo{false};
    std::vector<std::thread> hilos;
    for (int h = 0; h < 4; ++h)
        hilos.emplace_back([h, &fallo] {
            std::vector<ElementoFisicoMesa> elementos(200);
            for (int i = 0; i < 200; ++i) {
                const Vector3d n = Vector3d(std::cos(i * 0.1), std::sin(i * 0.1), 0.1 * h).normalized();
                contactBasisForNormal(elementos[i], n);
                if (i % 50 == 0 && h == 0) resetContactBasisCache();
            }
            for (int i = 0; i < 200; ++i) {
                const Vector3d n = Vector3d(std::cos(i * 0.1), std::sin(i * 0.1), 0.1 * h).normalized();
                const Vector3d m = elementos[i].normal();
                if (std::fabs(m.x - n.x) > 1e-15 || std::fabs(m.y - n.y) > 1e-15 || std::fabs(m.z - n.z) > 1e-15)
                    fallo = true;
            }
        });
    for (auto& t : hilos) t.join();
    EXPECT_FALSE(fallo);
}

TEST(ElementoFisicoMesa, AFreshElementIsWhatABallHoldsBeforeAnyContact) {
    const ElementoFisicoMesa e;
    EXPECT_EQ(e.surface, nullptr);
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(e.plane.normal, Vector3d(0, 1, 0));
    EXPECT_EQ(e.plane.d, 0.0);
    EXPECT_EQ(e.plane.p2, Vector3d());
    EXPECT_EQ(e.basis, nullptr);
    // Without a frame the normal is the plane's.
    EXPECT_EQ(e.normal(), Vector3d(0, 1, 0));
}

TEST(TrianglePlane, NormalFollowsTheWindingAndOffsetIsAlongIt) {
    const TrianglePlane p({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    EXPECT_EQ(p.normal, Vector3d(0, 0, 1));
    EXPECT_EQ(p.d, 2.0);
    EXPECT_EQ(p.p1, Vector3d(1, 0, 2));
    const TrianglePlane q({0, 0, 2}, {0, 1, 2}, {1, 0, 2});
    EXPECT_EQ(q.normal, Vector3d(0, 0, -1));
    EXPECT_EQ(q.d, -2.0);
}

TEST(ElementoFisicoMesa, DigestTextCoversTheTriangleItsFrameAndOptionallyItsSurface) {
    TipoSuperficie lisa, rugosa;
    rugosa.cfFriction = 0.4f;
    ElementoFisicoMesa e;
    e.surface = &lisa;
    e.id = 3;
    e.plane = TrianglePlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    contactBasisForNormal(e, e.plane.normal);
    const std::string conSuperficie = e.digestTexto(true);
    const std::string sinSuperficie = e.digestTexto(false);
    EXPECT_EQ(conSuperficie.size(), 32u);
    EXPECT_NE(conSuperficie, sinSuperficie);

    ElementoFisicoMesa otra = e;
    otra.surface = &rugosa;
    EXPECT_NE(otra.digestTexto(true), conSuperficie);
    EXPECT_EQ(otra.digestTexto(false), sinSuperficie);
    otra.surface = nullptr;
    EXPECT_EQ(otra.digestTexto(true), sinSuperficie);

    const auto cambia = [&](auto modificar) {
        ElementoFisicoMesa x = e;
        modificar(x);
        return x.digestTexto(false) != sinSuperficie;
    };
    EXPECT_TRUE(cambia([](ElementoFisicoMesa& x) { x.id = 4; }));
    EXPECT_TRUE(cambia([](ElementoFisicoMesa& x) { x.plane.d = 0.5; }));
    EXPECT_TRUE(cambia([](ElementoFisicoMesa& x) { x.plane.p2 = Vector3d(0, 2, 0); }));
    EXPECT_TRUE(cambia([](ElementoFisicoMesa& x) { contactBasisForNormal(x, {0, 0, -1}); }));
}

// Frames of contacts met during steps stay out of the cache, are built bit for bit as the cache
// builds them, never change while anything holds them, and reuse their storage once released,
// also when they are held and released on another thread.
TEST(ContactBasisCache, ContactFramesStayOutOfTheCacheAndReuseReleasedSlots) {
    resetContactBasisCache();
    const Vector3d n = Vector3d(0.3, -0.7, 0.2).normalized();
    const auto a = contactBasisOf(n);
    const BaseContacto esperada = buildContactBasis(n);
    EXPECT_EQ(a->m, esperada.m);
    EXPECT_EQ(a->inv, esperada.inv);
    EXPECT_EQ(contactBasisCacheSize(), 1u);

    // Held: a second contact gets another frame and the first keeps its own.
    const auto b = contactBasisOf({0, 1, 0});
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->m, esperada.m);

    // Many contacts in turn, each released before the next: the storage goes round, and no
    // more than the frames held at once are ever made.
    std::set<const BaseContacto*> vistos;
    for (int i = 0; i < 1000; ++i) {
        const auto c = contactBasisOf(Vector3d(std::cos(i * 0.01), std::sin(i * 0.01), 0.0));
        vistos.insert(c.get());
        EXPECT_NE(c.get(), a.get());
        EXPECT_NE(c.get(), b.get());
    }
    EXPECT_LE(vistos.size(), 3u);
    EXPECT_EQ(contactBasisCacheSize(), 1u);

    // Released on another thread, a frame becomes free again here.
    auto c = contactBasisOf({1, 0, 0});
    const BaseContacto* direccion = c.get();
    std::thread([f = std::move(c)]() mutable { f.reset(); }).join();
    std::set<const BaseContacto*> despues;
    for (int i = 0; i < 4; ++i) despues.insert(contactBasisOf({0, 0, -1}).get());
    EXPECT_TRUE(despues.count(direccion) == 1);
}

// Slots reserved ahead are free slots: that many frames held at once afterwards add none.
TEST(ContactBasisCache, ReservedSlotsServeThatManyHeldFramesWithoutGrowing) {
    std::size_t crecimientos = 1, tamano = 0;
    std::thread([&] {
        std::vector<std::shared_ptr<const BaseContacto>> retenidas;
        retenidas.push_back(contactBasisOf({1, 0, 0}));  // one held before the reservation
        const std::size_t antes = contactBasisPoolGrowths();
        reserveContactBases(20);
        for (int i = 0; i < 20; ++i) retenidas.push_back(contactBasisOf(Vector3d(std::cos(i * 0.1), std::sin(i * 0.1), 0.0)));
        crecimientos = contactBasisPoolGrowths() - antes;
        tamano = contactBasisPoolSize();
        retenidas.push_back(contactBasisOf({0, 1, 0}));  // the 21st grows the pool
        crecimientos += 100 * (contactBasisPoolGrowths() - antes);
    }).join();
    EXPECT_EQ(crecimientos, 100u);
    EXPECT_EQ(tamano, 21u);
}
