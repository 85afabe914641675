// The graphics settings record: display blocks, picture quality and the nine sound volumes,
// as the player sets them and "gfx.ini" keeps them. One process-wide instance is filled at
// start-up before the window exists; the window, the renderer and the view take copies, and the
// sound controller reads the volumes through a pointer to `sndBalls` (the nine volume fields are
// contiguous and in this order).
#pragma once

#include <cstdint>

/// One display set-up: size, colour, refresh, vertical sync and screen mode.
struct DisplayBlock {
    std::int32_t width = 1280;        ///< pixels
    std::int32_t height = 720;        ///< pixels
    std::int32_t colourDepth = 32;    ///< bits per pixel
    std::int32_t frequency = 60;      ///< refresh rate, Hz
    bool vsync = true;
    std::int32_t mode = 0;            ///< 0 window, 1 desktop (borderless, screen-sized), 2 full screen
};

struct GraphicsConfig {
    DisplayBlock current{};                                ///< the block in use
    DisplayBlock fullScreen{1280, 720, 32, 60, true, 2};
    DisplayBlock window{1280, 720, 32, 60, true, 0};
    DisplayBlock desktop{1280, 720, 32, 60, true, 1};

    // Sound volumes, 0..1; contiguous, in this order.
    float sndBalls = 0.46f;
    float sndTable = 1.0f;
    float sndCue = 0.42f;
    float sndAmbiance = 1.0f;
    float sndCrowd = 1.0f;
    float sndReferee = 1.0f;
    float sndMusicMenu = 0.5f;
    float sndMusicInGame = 0.5f;
    float sndMenuFx = 0.12f;

    float hudScale = 1.25f;
    float browserScale = 0.0f;
    std::int32_t antialiasing = 4;      ///< multisample level
    std::int32_t limitFps = 10000;      ///< frames per second
    std::int32_t texAnisotropy = 4;
    bool bloom = false;
    bool ssao = false;
    bool blur = false;                  ///< depth of field
    bool fixedDof = false;
    bool shadows = true;
    bool lights = true;
    bool disableBackground = false;
    std::int32_t smaa = 0;
    std::int32_t blurQuality = 3;
    // Quality levels 0..4.
    std::int32_t texTable = 4;
    std::int32_t texLocation = 4;
    std::int32_t texBalls = 4;
    std::int32_t texCues = 4;
    std::int32_t crowd = 4;
    std::int32_t shTable = 4;
    std::int32_t shLocation = 4;
    std::int32_t shBalls = 3;
    std::int32_t shCues = 4;
    std::int32_t gmtTable = 4;
    std::int32_t gmtLocation = 4;
    std::int32_t gmtBalls = 4;
    std::int32_t gmtCues = 4;
    std::int32_t texShadows = 4;
    std::int32_t texReflections = 4;
    std::int32_t maxLights = 10;
    std::int32_t maxLightsPerObject = 4;

    /// Copies the full-screen block into the current one for 2, the desktop block for 1 and the
    /// window block for any other value; the copied block's own mode comes with it.
    void setScreenMode(std::int32_t mode);

    /// The nine volumes, from `sndBalls` on (what the sound controller is given).
    float* soundVolumes() { return &sndBalls; }
};

/// The process-wide settings, with the defaults until start-up reads "gfx.ini".
extern GraphicsConfig graphicsConfig;
