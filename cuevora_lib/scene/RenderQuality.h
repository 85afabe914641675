// Quality values that content loaders read while they load: the renderer sets them before each
// kind of element loads (menus, venue, table, balls, cues, rules). Each quality runs from 0
// (smallest) to 4 (full). Graphics thread only.
#pragma once

struct RenderQuality {
    int shaderQuality = 4;
    int textureQuality = 4;            ///< reduction of ordinary textures
    int maxLights = 10;                ///< light budget of a scene
    int maxLightsPerObject = 10;
    int shadowTextureQuality = 4;      ///< reduction of stages named "lightmap"
    int reflectionTextureQuality = 4;  ///< size of reflection cube maps
    int anisotropy = 4;                ///< largest anisotropic filtering asked of textures
    int modelQuality = 4;
    int crowdQuality = 4;
    bool shadows = true;               ///< shadows are drawn (the "shadows" setting of the match)
};

/// The process-wide quality values.
RenderQuality& renderQuality();
