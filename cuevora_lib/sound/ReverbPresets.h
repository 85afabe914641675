// Turns a venue's reverb profile into the EFX EAX-reverb parameters the engine's effect takes:
// a named preset from OpenAL Soft's preset table, or a custom EAX reverb property set converted
// field by field. Every value is kept inside EFX's ranges before it reaches OpenAL.
#pragma once

#include <AL/efx-presets.h>

#include <string_view>

struct PropiedadesReverbEax;
struct ReverbProfile;

/// Gain of a level in millibels: exactly -10000 gives 0, any other 10^(mB / 2000).
float millibelsToGain(float millibels);

/// The EFX parameters of a custom EAX reverb property set, not yet clamped.
EFXEAXREVERBPROPERTIES reverbPresetToEfx(const PropiedadesReverbEax& eax);

/// The named preset, matched without regard to case; null for an unknown name.
const EFXEAXREVERBPROPERTIES* findReverbPreset(std::string_view name);

/// The parameters a profile asks for: its preset ("ROOM" for an unknown name) or its custom
/// property set, clamped to EFX's ranges (a NaN takes the parameter's default).
EFXEAXREVERBPROPERTIES reverbProfileToEfx(const ReverbProfile& profile);

/// `p` with every parameter inside EFX's range; NaNs become the parameter's default.
EFXEAXREVERBPROPERTIES clampToEfxRanges(const EFXEAXREVERBPROPERTIES& p);
