// The venue reverb on OpenAL Soft's null output: profiles applied to the engine's one
// EAX-reverb effect and read back through EFX.
#include "sound/AlcCalls.h"
#include "sound/ReverbPresets.h"
#include "sound/SoundSystem.h"

#include "foundation/ReverbProfile.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Cuts the name at the size of the preset field and leaves the rest zero, so a name as long as the
// field is stored with no terminator. The other fields keep their constructor values; the tests
// rely on these selecting the preset by name.
ReverbProfile named(const std::string& name) {
    ReverbProfile p;
    std::memset(p.preset, 0, sizeof p.preset);
    std::memcpy(p.preset, name.data(), std::min(name.size(), sizeof p.preset));
    return p;
}

// A custom property set with a value in every field.
PropiedadesReverbEax customEax() {
    PropiedadesReverbEax e{};
    e.ulEnvironment = 26;
    e.flEnvironmentSize = 1.9f;
    e.flEnvironmentDiffusion = 0.8f;
    // The levels are in millibels and the conversion takes 10^(mB/2000), so -1000 becomes a gain
    // of about 0.316.
    e.lRoom = -1000;
    e.lRoomHF = -500;
    e.lRoomLF = -2000;
    e.flDecayTime = 2.5f;
    e.flDecayHFRatio = 0.7f;
    e.flDecayLFRatio = 1.2f;
    e.lReflections = -300;
    e.flReflectionsDelay = 0.02f;
    // Both pan vectors are shorter than 1 (about 0.37 and 0.64), so the length limit leaves them
    // as they are.
    e.vReflectionsPan[0] = 0.1f;
    e.vReflectionsPan[1] = -0.2f;
    e.vReflectionsPan[2] = 0.3f;
    e.lReverb = 200;
    e.flReverbDelay = 0.04f;
    e.vReverbPan[0] = -0.4f;
    e.vReverbPan[1] = 0.5f;
    e.vReverbPan[2] = 0.0f;
    e.flEchoTime = 0.25f;
    e.flEchoDepth = 0.3f;
    e.flModulationTime = 0.5f;
    e.flModulationDepth = 0.1f;
    e.flAirAbsorptionHF = -5.0f;
    e.flHFReference = 5000.0f;
    e.flLFReference = 250.0f;
    e.flRoomRolloffFactor = 0.5f;
    // 0x20 is the bit that turns on the high-frequency decay limit; the conversion test checks it
    // both set and clear.
    e.ulFlags = 0x20 | 0x1;
    return e;
}

// The 27 values of an effect read back from OpenAL.
struct Efecto {
    // The EFX functions are extensions looked up at run time, so the tests create an Efecto only
    // after the engine has started.
    LPALGETEFFECTF getf = reinterpret_cast<LPALGETEFFECTF>(alGetProcAddress("alGetEffectf"));
    LPALGETEFFECTFV getfv = reinterpret_cast<LPALGETEFFECTFV>(alGetProcAddress("alGetEffectfv"));
    LPALGETEFFECTI geti = reinterpret_cast<LPALGETEFFECTI>(alGetProcAddress("alGetEffecti"));

    EFXEAXREVERBPROPERTIES leer(ALuint effect) const {
        // Indexed by parameter minus AL_EAXREVERB_DENSITY, so the order must follow the AL
        // constants and not the struct. The two null entries, at 10 and 13, hold the places of the
        // pan vectors; without them every later value would land in the wrong field.
        EFXEAXREVERBPROPERTIES p{};
        float* floats[] = {&p.flDensity,        &p.flDiffusion,        &p.flGain,          &p.flGainHF,
                           &p.flGainLF,         &p.flDecayTime,        &p.flDecayHFRatio,  &p.flDecayLFRatio,
                           &p.flReflectionsGain, &p.flReflectionsDelay, nullptr,            &p.flLateReverbGain,
                           &p.flLateReverbDelay, nullptr,              &p.flEchoTime,      &p.flEchoDepth,
                           &p.flModulationTime, &p.flModulationDepth, &p.flAirAbsorptionGainHF,
                           &p.flHFReference,    &p.flLFReference,      &p.flRoomRolloffFactor};
        for (ALenum param = AL_EAXREVERB_DENSITY; param < AL_EAXREVERB_DECAY_HFLIMIT; ++param)
            if (float* f = floats[param - AL_EAXREVERB_DENSITY]) getf(effect, param, f);
        // The pans are three floats each and need the vector call; the decay limit is an integer.
        // With the 20 scalars of the loop they make up the 27 values.
        getfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
        getfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
        geti(effect, AL_EAXREVERB_DECAY_HFLIMIT, &p.iDecayHFLimit);
        return p;
    }
};

void expectSame(const EFXEAXREVERBPROPERTIES& got, const EFXEAXREVERBPROPERTIES& want) {
    // Every member ahead of iDecayHFLimit is a float or an array of three, so the struct can be
    // walked as 26 floats. The tolerance grows with the expected value: 0.05 for a reference of
    // 5000 Hz, but 0.00001 for values of 1 or less.
    const auto* g = reinterpret_cast<const float*>(&got);
    const auto* w = reinterpret_cast<const float*>(&want);
    for (std::size_t i = 0; i < offsetof(EFXEAXREVERBPROPERTIES, iDecayHFLimit) / sizeof(float); ++i)
        EXPECT_NEAR(g[i], w[i], 1e-5f * std::max(1.0f, std::fabs(w[i]))) << "value " << i;
    EXPECT_EQ(got.iDecayHFLimit, want.iDecayHFLimit);
}

TEST(Reverb, ANamedProfileSetsThePresetMatchedWithoutRegardToCase) {
    SoundSystem& engine = soundSystem();
    ASSERT_TRUE(engine.efxPresent());
    const EffectPair pair = engine.effect(SoundSystem::SOUNDS_EFFECT);
    const Efecto efecto;
    // The engine starts with "ROOM".
    expectSame(efecto.leer(pair.effect), EFXEAXREVERBPROPERTIES EFX_REVERB_PRESET_ROOM);
    struct Caso {
        std::string nombre;
        EFXEAXREVERBPROPERTIES esperado;
    };
    // Only case is ignored. The name that matches is spelled with two t's, "CarpettedHallway"; the
    // spelling with one t falls back to ROOM, as does "CAVE " with its trailing space.
    const Caso casos[] = {
        {"cave", EFX_REVERB_PRESET_CAVE},
        {"Cave", EFX_REVERB_PRESET_CAVE},
        {"CAVE", EFX_REVERB_PRESET_CAVE},
        {"hangar", EFX_REVERB_PRESET_HANGAR},
        {"CarpettedHallway", EFX_REVERB_PRESET_CARPETEDHALLWAY},
        {"Sport_FullStadium", EFX_REVERB_PRESET_SPORT_FULLSTADIUM},
        {"SMALLWATERROOM", EFX_REVERB_PRESET_SMALLWATERROOM},
        // Not in the table: "ROOM".
        {"CARPETEDHALLWAY", EFX_REVERB_PRESET_ROOM},
        {"CAVE ", EFX_REVERB_PRESET_ROOM},
        {"", EFX_REVERB_PRESET_ROOM},
        // A name filling the whole storage without a terminator.
        {std::string(64, 'A'), EFX_REVERB_PRESET_ROOM},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Moves the effect away from the previous case first. Otherwise the second and third CAVE
        // rows would pass on values left by the first, even if nothing had been applied.
        engine.applyReverbPreset(named("GENERIC"), pair);
        // True: the slot took the effect (OpenAL Soft does not read AL_EFFECTSLOT_EFFECT back).
        EXPECT_TRUE(engine.applyReverbPreset(named(c.nombre), pair));
        expectSame(efecto.leer(pair.effect), c.esperado);
    }
    // A slot that refuses the effect.
    EXPECT_FALSE(engine.applyReverbPreset(named("CAVE"), {pair.effect, pair.slot + 1000}));
    // The engine is shared by the whole test program, so the test ends by applying a default
    // profile instead of leaving its last one in place.
    engine.applyReverbPreset(ReverbProfile(), pair);
}

TEST(Reverb, SoundsAndVoicesShareOneEffectSoTheLastProfileIsHeard) {
    SoundSystem& engine = soundSystem();
    const Efecto efecto;
    EXPECT_TRUE(engine.setSoundsReverb(named("CAVE")));
    EXPECT_TRUE(engine.setVoicesReverb(named("HANGAR")));
    // The sounds were given CAVE, yet their effect now reads HANGAR, because the later call for
    // the voices wrote to the same effect.
    expectSame(efecto.leer(engine.effect(SoundSystem::SOUNDS_EFFECT).effect), EFX_REVERB_PRESET_HANGAR);
    expectSame(efecto.leer(engine.effect(SoundSystem::VOICES_EFFECT).effect), EFX_REVERB_PRESET_HANGAR);
    ReverbProfile custom;
    // Zero makes the engine take the eax fields instead of the preset name.
    custom.usarPreset = 0;
    custom.eax = customEax();
    EXPECT_TRUE(engine.setSoundsReverb(custom));
    // Set through the sounds and read through the voices, the reverse of the check above. The
    // plain conversion serves as the expected value because customEax stays within the EFX ranges,
    // so clamping changes nothing.
    expectSame(efecto.leer(engine.effect(SoundSystem::VOICES_EFFECT).effect), reverbPresetToEfx(customEax()));
    engine.setSoundsReverb(ReverbProfile());
}

TEST(Reverb, ACustomPropertySetIsConvertedFieldByField) {
    const PropiedadesReverbEax e = customEax();
    const EFXEAXREVERBPROPERTIES p = reverbPresetToEfx(e);
    // Density is the cube of the environment size over 16: 6.859 / 16 is about 0.4287.
    EXPECT_NEAR(p.flDensity, 1.9f * 1.9f * 1.9f / 16.0f, 1e-6f);
    EXPECT_NEAR(p.flDensity, 0.428f, 0.001f);
    EXPECT_FLOAT_EQ(p.flDiffusion, 0.8f);
    EXPECT_FLOAT_EQ(p.flGain, std::pow(10.0f, -0.5f));
    EXPECT_FLOAT_EQ(p.flGainHF, std::pow(10.0f, -0.25f));
    EXPECT_FLOAT_EQ(p.flGainLF, 0.1f);
    EXPECT_FLOAT_EQ(p.flReflectionsGain, std::pow(10.0f, -0.15f));
    // Positive levels amplify: 200 mB gives about 1.26, so gains are not capped at 1 here.
    EXPECT_FLOAT_EQ(p.flLateReverbGain, std::pow(10.0f, 0.1f));
    EXPECT_FLOAT_EQ(p.flAirAbsorptionGainHF, std::pow(10.0f, -0.0025f));
    EXPECT_FLOAT_EQ(p.flDecayTime, 2.5f);
    EXPECT_FLOAT_EQ(p.flDecayHFRatio, 0.7f);
    EXPECT_FLOAT_EQ(p.flDecayLFRatio, 1.2f);
    EXPECT_FLOAT_EQ(p.flReflectionsDelay, 0.02f);
    EXPECT_EQ((std::array{p.flReflectionsPan[0], p.flReflectionsPan[1], p.flReflectionsPan[2]}),
              (std::array{0.1f, -0.2f, 0.3f}));
    EXPECT_FLOAT_EQ(p.flLateReverbDelay, 0.04f);
    EXPECT_EQ((std::array{p.flLateReverbPan[0], p.flLateReverbPan[1], p.flLateReverbPan[2]}),
              (std::array{-0.4f, 0.5f, 0.0f}));
    EXPECT_FLOAT_EQ(p.flEchoTime, 0.25f);
    EXPECT_FLOAT_EQ(p.flEchoDepth, 0.3f);
    EXPECT_FLOAT_EQ(p.flModulationTime, 0.5f);
    EXPECT_FLOAT_EQ(p.flModulationDepth, 0.1f);
    EXPECT_FLOAT_EQ(p.flHFReference, 5000.0f);
    EXPECT_FLOAT_EQ(p.flLFReference, 250.0f);
    EXPECT_FLOAT_EQ(p.flRoomRolloffFactor, 0.5f);
    EXPECT_EQ(p.iDecayHFLimit, 1);

    PropiedadesReverbEax sinLimite = e;
    // 0xDF sets all of the low eight bits except 0x20, so the limit must be off whatever the other
    // flags say.
    sinLimite.ulFlags = 0xDF;
    // 2.52 cubed is about 16.003, just over 16, so the density would pass 1 and must be cut to
    // exactly 1.
    sinLimite.flEnvironmentSize = 2.52f;
    sinLimite.lRoom = -10000;
    EXPECT_EQ(reverbPresetToEfx(sinLimite).iDecayHFLimit, 0);
    EXPECT_EQ(reverbPresetToEfx(sinLimite).flDensity, 1.0f);
    EXPECT_EQ(reverbPresetToEfx(sinLimite).flGain, 0.0f);

    // -10000 mB is silence and gives exactly 0, where the formula would give 0.00001. One step
    // above, at -9999, the formula applies again.
    for (const auto& [mB, gain] : {std::pair{-10000.0f, 0.0f}, std::pair{0.0f, 1.0f}, std::pair{-2000.0f, 0.1f},
                                   std::pair{2000.0f, 10.0f}, std::pair{-9999.0f, std::pow(10.0f, -9999.0f / 2000.0f)}})
        EXPECT_FLOAT_EQ(millibelsToGain(mB), gain) << mB;
}

TEST(Reverb, BadCustomValuesAreClampedToEfxRangesBeforeTheyReachOpenAl) {
    SoundSystem& engine = soundSystem();
    const EffectPair pair = engine.effect(SoundSystem::SOUNDS_EFFECT);
    ReverbProfile custom;
    custom.usarPreset = 0;
    custom.eax = customEax();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with both ends of a range, so a plain clamp could let it through; a
    // scalar NaN must become the EFX default instead, while infinity goes to the maximum.
    custom.eax.flEnvironmentDiffusion = nan;
    custom.eax.flDecayTime = 1000.0f;
    custom.eax.flDecayHFRatio = -3.0f;
    // 100000 mB would be a gain of 10^50, beyond what a float can hold, and must still end at the
    // maximum.
    custom.eax.lReverb = 100000;
    custom.eax.flEchoTime = nan;
    custom.eax.flHFReference = std::numeric_limits<float>::infinity();
    custom.eax.vReverbPan[0] = nan;
    custom.eax.vReflectionsPan[0] = 1.0f;
    custom.eax.vReflectionsPan[1] = 1.0f;
    custom.eax.vReflectionsPan[2] = 0.0f;
    ASSERT_TRUE(engine.applyReverbPreset(custom, pair));
    // Read back from OpenAL, which rejects an out-of-range property and keeps the old value, so
    // these checks show that the clamped values were accepted.
    const EFXEAXREVERBPROPERTIES p = Efecto().leer(pair.effect);
    EXPECT_FLOAT_EQ(p.flDiffusion, AL_EAXREVERB_DEFAULT_DIFFUSION);
    EXPECT_FLOAT_EQ(p.flDecayTime, AL_EAXREVERB_MAX_DECAY_TIME);
    EXPECT_FLOAT_EQ(p.flDecayHFRatio, AL_EAXREVERB_MIN_DECAY_HFRATIO);
    EXPECT_FLOAT_EQ(p.flLateReverbGain, AL_EAXREVERB_MAX_LATE_REVERB_GAIN);
    EXPECT_FLOAT_EQ(p.flEchoTime, AL_EAXREVERB_DEFAULT_ECHO_TIME);
    EXPECT_FLOAT_EQ(p.flHFReference, AL_EAXREVERB_MAX_HFREFERENCE);
    // Only the NaN component is zeroed; its neighbour keeps the 0.5 from customEax.
    EXPECT_FLOAT_EQ(p.flLateReverbPan[0], 0.0f);
    EXPECT_FLOAT_EQ(p.flLateReverbPan[1], 0.5f);
    // A pan vector longer than 1 is cut to length 1 in its own direction.
    EXPECT_NEAR(p.flReflectionsPan[0], std::sqrt(0.5f), 1e-6f);
    // (1, 1, 0) has length 1.414, so each component is divided by that, giving 0.707; clamping
    // them one by one would have left both at 1.
    EXPECT_NEAR(p.flReflectionsPan[1], std::sqrt(0.5f), 1e-6f);
    // Values in range pass as given.
    EXPECT_FLOAT_EQ(p.flModulationTime, 0.5f);
    engine.applyReverbPreset(ReverbProfile(), pair);
}

TEST(Reverb, ASilentEngineAppliesNothing) {
    AlcCalls calls;
    // Replaced before the table is copied into the engine below. With no device to open, init
    // leaves this engine silent, and the shared engine is not touched.
    calls.openDevice = [](const ALCchar*) -> ALCdevice* { return nullptr; };
    SoundSystem engine(std::make_shared<const AlcCalls>(calls));
    engine.init();
    EXPECT_EQ(engine.createReverbEffect(1), EffectPair{});
    // The names are not zero, so the refusal must come from the engine's silent state and not from
    // an empty pair.
    EXPECT_FALSE(engine.applyReverbPreset(named("CAVE"), {1, 1}));
    EXPECT_FALSE(engine.setSoundsReverb(named("CAVE")));
    EXPECT_FALSE(engine.setVoicesReverb(ReverbProfile()));
}

}  // namespace
