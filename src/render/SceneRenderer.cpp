#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Input.h"
#include "engine/Particles.h"
#include "engine/Time.h"
#include "render/PassTimes.h"
#include "render/Scenery.h"

namespace render {

using engine::Vector3;

namespace {

// What every mesh program's corners share: the instance's attributes, the view and the light,
// where a corner lies in the world, its normal there, where the texture lies on its face, and
// the fog.
const char* kPlaceCorner = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aEmission;
layout(location = 8) in vec4 aSurface;
uniform vec2 uTiles[16];
uniform mat4 uViewProjection;
uniform vec3 uEyeForward;
uniform vec3 uEye;
uniform vec2 uFogRange;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;    // linear
uniform vec3 uAmbientSky;    // linear
uniform vec3 uAmbientGround; // linear
// How far into the fog a point of the world lies: 0 where it starts, 1 where it is whole.
float FogAt(vec3 world) {
    return (dot(world - uEye, uEyeForward) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3);
}
void Place(out vec4 world, out vec3 n, out vec2 uv, out int layer) {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    world = model * vec4(aPosition, 1.0);
    // Rotation times scale: dividing by the squared column lengths gives the inverse
    // transpose without inverting a matrix per vertex.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-12))));
    // The texture lies on the face's own plane, in metres of the object.
    vec3 p = aPosition * sqrt(s2);
    vec3 an = abs(aNormal);
    vec2 face = (an.y >= an.x && an.y >= an.z) ? p.xz : (an.x >= an.z ? p.zy : p.xy);
    layer = int(aSurface.x + 0.5);
    vec2 tile = uTiles[layer];
    uv = face / tile.x + tile.y;
}
)";

// A mesh program's vertex shader: the shared placement, then its own part.
std::string MeshVertex(const char* own) { return std::string(kPlaceCorner) + own; }

// Light, texture and shadow are worked out per pixel; what is the same across a triangle (the
// surface's texture coordinates in metres, the shadow map position, the fog) comes from the
// vertices. Colours are lit in linear light (squared) and brought back with a soft roll-off of
// the highlights, so a sunlit white stays white but two lights no longer clip to flat colour.
const char* kMeshVertex = R"(
uniform mat4 uShadowViewProjection;
uniform float uShadowOffset;
// What is the same over a whole instance is passed flat: a software renderer then spends
// nothing per pixel on it.
flat out vec4 vColor;
flat out vec4 vEmission;
flat out float vSpecular;
flat out float vLayer;
out vec4 vLight;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec3 vShadow;
out float vFog;
void main() {
    vec4 world;
    vec3 n;
    int layer;
    Place(world, n, vUv, layer);
    vLayer = float(layer);
    vColor = aColor;
    vEmission = aEmission;
    vNormal = n;
    vWorld = world.xyz;
    vSpecular = aSurface.y;
    // The sky and ground light and the sun's angle change only slowly across a face (not at
    // all across the flat faces of the track), so they are worked out here; the shadow, the
    // texture and the highlight, which do change from pixel to pixel, are left to the pixels.
    vLight = vec4(mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5), max(dot(n, -uLightDirection), 0.0));
    vec4 shadow = uShadowViewProjection * vec4(world.xyz + n * uShadowOffset, 1.0);
    vShadow = shadow.xyz * 0.5 + 0.5;
    vFog = FogAt(world.xyz);
    gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(
flat in vec4 vColor;
flat in vec4 vEmission;
flat in float vSpecular;
flat in float vLayer;
in vec4 vLight;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in float vFog;
uniform sampler2DArray uSurfaces;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;    // linear
uniform vec3 uAmbientSky;    // linear
uniform vec3 uEye;
uniform int uFog;
uniform vec3 uFogColor;
out vec4 oColor;

float Shadow() {
#if uShadowMode == 2
    return SunThrough(vShadow);
#else
    return 1.0;
#endif
}

void main() {
    vec4 tex = texture(uSurfaces, vec3(vUv, vLayer));
    vec3 albedo = mix(vec3(0.92), vColor.rgb * tex.rgb * (255.0 / 128.0), tex.a);
    vec3 c;
    if (vEmission.a > 0.5) {
        c = albedo + vEmission.rgb;
    } else {
        vec3 lin = albedo * albedo;
        float ndl = vLight.w;
        float lit = ndl > 0.0 ? Shadow() : 1.0;
        vec3 light = lin * (vLight.rgb + uLightColor * (ndl * lit));
        if (vSpecular > 0.0) {
            vec3 n = normalize(vNormal);
            vec3 v = normalize(uEye - vWorld);
            vec3 h = normalize(v - uLightDirection);
            // Powers by squaring: a software renderer pays dearly for pow().
            float s = max(dot(n, h), 0.0);
            s *= s; s *= s; s *= s; s *= s; s *= s; s *= s;
            float rim = 1.0 - max(dot(n, v), 0.0);
            rim *= rim;
            rim *= rim;
            light += uLightColor * (s * vSpecular * lit * step(0.0, ndl)) + uAmbientSky * (rim * vSpecular * 0.35);
        }
        // Highlights above 0.8 roll off towards 1 instead of clipping.
        vec3 over = max(light - 0.8, 0.0);
        light = min(light, vec3(0.8)) + 0.2 * over / (over + 0.2);
        c = sqrt(light) + vEmission.rgb;
    }
    if (uFog == 1) c = mix(c, uFogColor, clamp(vFog, 0.0, 1.0));
    oColor = vec4(c, vColor.a);
}
)";

// Paint and metal at LOW and MEDIUM: the same look for less per pixel. The highlight is worked
// out per vertex (the car's rounded panels have enough of them), and each pixel is left with
// its texture, the roll-off and the fog.
const char* kSimpleVertex = R"(
uniform int uShadowMode;
#if uShadowMode == 2
uniform mat4 uShadowViewProjection;
uniform float uShadowOffset;
out vec3 vShadow;
#endif
flat out vec4 vColor;
flat out vec4 vEmission;
flat out float vLayer;
out vec4 vLight;
out vec3 vGloss;
out vec2 vUv;
out float vFog;
void main() {
    vec4 world;
    vec3 n;
    int layer;
    Place(world, n, vUv, layer);
    vLayer = float(layer);
    vColor = aColor;
    vEmission = aEmission;
    float ndl = max(dot(n, -uLightDirection), 0.0);
    vLight = vec4(mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5), ndl);
    vGloss = vec3(0.0);
    if (aSurface.y > 0.0) {
        vec3 v = normalize(uEye - world.xyz);
        float h = max(dot(n, normalize(v - uLightDirection)), 0.0);
        h *= h; h *= h; h *= h; h *= h; h *= h;
        float rim = 1.0 - max(dot(n, v), 0.0);
        rim *= rim;
        rim *= rim;
        vGloss = (uLightColor * (h * step(0.0001, ndl)) + uAmbientSky * (rim * 0.35)) * aSurface.y;
    }
#if uShadowMode == 2
    vShadow = (uShadowViewProjection * vec4(world.xyz + n * uShadowOffset, 1.0)).xyz * 0.5 + 0.5;
#endif
    vFog = FogAt(world.xyz);
    gl_Position = uViewProjection * world;
}
)";

const char* kSimpleFragment = R"(
flat in vec4 vColor;
flat in vec4 vEmission;
flat in float vLayer;
in vec4 vLight;
in vec3 vGloss;
in vec2 vUv;
in float vFog;
uniform sampler2DArray uSurfaces;
uniform vec3 uLightColor;
uniform int uFog;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
    vec4 tex = texture(uSurfaces, vec3(vUv, vLayer));
    vec3 albedo = mix(vec3(0.92), vColor.rgb * tex.rgb * (255.0 / 128.0), tex.a);
    vec3 c;
    if (vEmission.a > 0.5) {
        c = albedo + vEmission.rgb;
    } else {
        float lit = 1.0;
#if uShadowMode == 2
        if (vLight.w > 0.0) lit = SunThrough(vShadow);
#endif
        vec3 light = albedo * albedo * (vLight.rgb + uLightColor * (vLight.w * lit)) + vGloss * lit;
        vec3 over = max(light - 0.8, 0.0);
        light = min(light, vec3(0.8)) + 0.2 * over / (over + 0.2);
        c = sqrt(light) + vEmission.rgb;
    }
    if (uFog == 1) c = mix(c, uFogColor, clamp(vFog, 0.0, 1.0));
    oColor = vec4(c, vColor.a);
}
)";

// Matt surfaces (the road, the landscape, the pillars: nearly every pixel) at every quality. A
// pixel of them costs a software renderer most of a frame, so all that does not change across
// a face is worked out at its corners: the light in and out of the sun's shadow, already
// brought back from linear light (the texture then only scales it), the glow of unlit parts,
// the fog. A pixel reads its texture (and the shadow map at HIGH), mixes the two lights by the
// shadow, rolls off the highlights and adds the fog.
const char* kMattVertex = R"(
uniform int uShadowMode;
#if uShadowMode == 2
uniform mat4 uShadowViewProjection;
uniform float uShadowOffset;
out vec3 vShadow;
out vec3 vShade;
#endif
flat out vec4 vTint;
flat out vec3 vGlow;
flat out float vLayer;
flat out float vKnee;
out vec3 vLit;
out vec2 vUv;
out float vFog;
void main() {
    vec4 world;
    vec3 n;
    int layer;
    Place(world, n, vUv, layer);
    vLayer = float(layer);
    // The textures are centred on mid grey: twice their value times the colour is the surface.
    vTint = vec4(aColor.rgb * (255.0 / 128.0), aColor.a);
    vGlow = aEmission.rgb;
    float ndl = max(dot(n, -uLightDirection), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    // Unlit parts show their own colour whatever the light.
    bool unlit = aEmission.a > 0.5;
    vLit = unlit ? vec3(1.0) : sqrt(ambient + uLightColor * ndl);
    // Where the highlights start to roll off: never, for an unlit colour, which is shown exactly.
    vKnee = unlit ? 4.0 : 0.894;
#if uShadowMode == 2
    vShade = unlit ? vec3(1.0) : sqrt(ambient);
    vShadow = (uShadowViewProjection * vec4(world.xyz + n * uShadowOffset, 1.0)).xyz * 0.5 + 0.5;
#endif
    vFog = FogAt(world.xyz);
    gl_Position = uViewProjection * world;
}
)";

const char* kMattFragment = R"(
flat in vec4 vTint;
flat in vec3 vGlow;
flat in float vLayer;
flat in float vKnee;
in vec3 vLit;
in vec2 vUv;
in float vFog;
uniform sampler2DArray uSurfaces;
#if uShadowMode == 2
in vec3 vShade;
#endif
uniform int uFog;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
    vec4 tex = texture(uSurfaces, vec3(vUv, vLayer));
    vec3 albedo = mix(vec3(0.92), vTint.rgb * tex.rgb, tex.a);
    vec3 light = vLit;
#if uShadowMode == 2
    light = mix(vShade, vLit, SunThrough(vShadow));
#endif
    vec3 c = albedo * light;
    // Above 0.894 (0.8 in linear light) the highlights roll off towards 1 instead of clipping,
    // as the other surfaces' do.
    vec3 over = max(c - vKnee, 0.0);
    c = min(c, vec3(vKnee)) + 0.106 * over / (over + 0.106) + vGlow;
    if (uFog == 1) c = mix(c, uFogColor, clamp(vFog, 0.0, 1.0));
    oColor = vec4(c, vTint.a);
}
)";

const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0)); }
)";

const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The sky costs a software renderer almost nothing per pixel: the gradient, the sun's glow and
// the fade of the clouds towards the horizon come from the vertices of a screen-covering grid
// (they change slowly across the sky); a pixel only reads the cloud cover, whose contrast
// curves are baked into the texture, and finishes the projection onto the cloud plane with one
// division. The sun's disc is a small quad of its own (kSunVertex).
const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 aNdc;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uTan;
uniform vec4 uTop;
uniform vec3 uHorizon;
uniform vec3 uBelow;
uniform vec3 uSun;        // towards the sun
uniform vec3 uSunColor;
uniform int uDetail;
out vec4 vColor;
out vec3 vCloud;          // the cloud plane's coordinates before the division, and
out float vCover;         // how much of the cloud cover shows (none at the horizon)
void main() {
    vec3 dir = normalize(uForward + aNdc.x * uTan.x * uRight + aNdc.y * uTan.y * uUp);
    float e = dir.y;
    vec3 c = e >= 0.0 ? mix(uHorizon, uTop.rgb, pow(clamp(e, 0.0, 1.0), 0.6))
                      : mix(uHorizon, uBelow, clamp(-e * 3.0, 0.0, 1.0));
    vCloud = vec3(0.0, 0.0, 1.0);
    vCover = 0.0;
    if (uDetail == 1) {
        float toSun = max(dot(dir, uSun), 0.0);
        float glow = toSun * toSun;
        glow *= glow;
        glow *= glow;
        c += uSunColor * (glow * glow * 0.3);
        vCloud = vec3(dir.xz * 0.12, max(dir.y + 0.08, 0.02));
        vCover = 0.9 * smoothstep(0.01, 0.2, dir.y);
    }
    vColor = vec4(c, uTop.a);
    gl_Position = vec4(aNdc, 1.0, 1.0);
}
)";

// The clouds' texture holds, per texel, how much it covers (red) and how white it is (green).
const char* kSkyFragment = R"(#version 330 core
in vec4 vColor;
in vec3 vCloud;
in float vCover;
uniform sampler2D uClouds;
uniform float uCloudShift;
uniform int uDetail;
out vec4 oColor;
void main() {
    vec3 c = vColor.rgb;
    if (uDetail == 1) {
        vec2 cloud = texture(uClouds, vCloud.xy / vCloud.z + vec2(uCloudShift, 0.0)).rg;
        c = mix(c, mix(vec3(0.82, 0.85, 0.9), vec3(1.0), cloud.g), cloud.r * vCover);
    }
    oColor = vec4(c, vColor.a);
}
)";

// The sun's disc, added over the sky on a quad around its direction; the clouds in front of it
// dim it as much as they cover the sky there.
const char* kSunVertex = R"(#version 330 core
layout(location = 0) in vec2 aNdc;
uniform mat4 uRotation;   // the view's rotation and projection, without its position
uniform vec3 uSun;
uniform vec3 uSunA;
uniform vec3 uSunB;
out vec2 vCorner;
out vec3 vCloud;
out float vCover;
void main() {
    vec3 dir = normalize(uSun + (aNdc.x * uSunA + aNdc.y * uSunB) * 0.04);
    vCorner = aNdc;
    vCloud = vec3(dir.xz * 0.12, max(dir.y + 0.08, 0.02));
    vCover = 0.9 * smoothstep(0.01, 0.2, dir.y);
    vec4 p = uRotation * vec4(dir, 0.0);
    gl_Position = p.xyww;
}
)";

const char* kSunFragment = R"(#version 330 core
in vec2 vCorner;
in vec3 vCloud;
in float vCover;
uniform sampler2D uClouds;
uniform float uCloudShift;
uniform vec3 uSunColor;
out vec4 oColor;
void main() {
    // The quad spans 0.04 radians each way from the sun's centre; the disc's edge softens
    // between 0.0245 and 0.0374 radians, where the cosine to the sun is 0.9997 and 0.9993.
    float r = length(vCorner) * 0.04;
    float disc = 1.0 - smoothstep(0.0245, 0.0374, r);
    float cover = texture(uClouds, vCloud.xy / vCloud.z + vec2(uCloudShift, 0.0)).r * vCover;
    oColor = vec4(uSunColor * (disc * 1.5 * (1.0 - cover)), 1.0);
}
)";

constexpr int kSkyColumns = 16, kSkyRows = 16;

// How many draws of the static world go to the software renderer's shading threads at a time.
constexpr size_t kDrawsPerHandOver = 16;

const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 world = aCentreSize.xyz + (aCorner.x * uRight + aCorner.y * uUp) * (aCentreSize.w * 0.5);
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
uniform float uSoftness;
out vec4 oColor;
void main() {
    float r = length(vCorner);
    if (r > 1.0) discard;
    float hard = 1.0 - smoothstep(0.85, 1.0, r);
    float soft = (1.0 - r) * (1.0 - r);
    oColor = vec4(vColor.rgb, vColor.a * mix(hard, soft, uSoftness));
}
)";

// Where the front face is: a mesh triangle's edge cross product points out of the solid in the
// engine's left-handed world; the view's Z flip makes those triangles run clockwise on screen.
constexpr GLenum kFrontFace = GL_CW;
constexpr GLenum kMirroredFrontFace = GL_CCW;

constexpr GLuint kSurfaceUnit = 0, kShadowUnit = 1, kCloudUnit = 2;

Vector3 Square(engine::Color c, float k = 1.0f) { return {c.r * c.r * k, c.g * c.g * k, c.b * c.b * k}; }

// Whether a kind of component is a collider (a shape for the physics, which moves nothing),
// worked out once per kind: classifying a level's renderers asks it of every component above
// each of them, again whenever a renderer comes or goes.
bool IsColliderType(const std::type_info& type) {
    static std::unordered_map<std::type_index, bool> known;
    auto [it, fresh] = known.try_emplace(std::type_index(type), false);
    if (fresh) it->second = std::string_view(type.name()).find("Collider") != std::string_view::npos;
    return it->second;
}

// A renderer that never moves: under an object marked static, with nothing on the way up to
// it but shapes and colliders (a behaviour or a body may move or recolour it).
bool IsStatic(const engine::MeshRenderer& r) {
    if (r.material.transparent) return false;
    for (const engine::Transform* t = &r.transform(); t; t = t->parent()) {
        const engine::GameObject& go = t->gameObject();
        for (const auto& c : go.components()) {
            const engine::Component* p = c.get();
            if (p == t || p == &r) continue;
            const std::type_info& type = typeid(*p);
            if (type == typeid(engine::MeshRenderer)) continue;
            if (!IsColliderType(type)) return false;
        }
        if (go.isStatic) return true;
    }
    return false;
}

void SetInstanceAttributes(size_t firstInstance) {
    auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    size_t base = firstInstance * sizeof(InstanceData);
    for (GLuint i = 0; i < 7; ++i) {
        glEnableVertexAttribArray(2 + i);
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
        glVertexAttribDivisor(2 + i, 1);
    }
}

// A shader with some of its int uniforms made constants: a software renderer runs every branch
// of a shader for every pixel, while a branch on a constant is dropped when the shader is built.
std::string Specialised(const char* source, std::initializer_list<std::pair<const char*, int>> constants) {
    std::string s = source;
    std::string defines;
    for (const auto& [name, value] : constants) {
        std::string declaration = std::string("uniform int ") + name + ";";
        if (size_t at = s.find(declaration); at != std::string::npos) s.erase(at, declaration.size());
        defines += std::string("#define ") + name + " " + std::to_string(value) + "\n";
    }
    size_t line = s.find('\n');
    s.insert(line == std::string::npos ? s.size() : line + 1, defines);
    return s;
}

// What every mesh program's pixels share: with the shadow map, how much of the sun reaches
// where the pixel lies in it (all of it outside the map), read with one tap or four.
const char* kSunThrough = R"(#version 330 core
#if uShadowMode == 2
uniform sampler2DShadow uShadowMap;
uniform int uShadowTaps;
uniform float uShadowTexel;
in vec3 vShadow;
float SunThrough(vec3 at) {
    if (at.x <= 0.0 || at.x >= 1.0 || at.y <= 0.0 || at.y >= 1.0 || at.z >= 1.0) return 1.0;
    if (uShadowTaps <= 1) return texture(uShadowMap, at);
    float o = uShadowTexel * 0.75;
    return 0.25 * (texture(uShadowMap, at + vec3(-o, -o, 0.0)) + texture(uShadowMap, at + vec3(o, -o, 0.0)) +
                   texture(uShadowMap, at + vec3(-o, o, 0.0)) + texture(uShadowMap, at + vec3(o, o, 0.0)));
}
#endif
)";

// A mesh program's pixel shader, its shadow kind made constant: the shared lookup, then its own part.
std::string MeshFragment(const char* own, int mode, int taps) {
    return Specialised((std::string(kSunThrough) + own).c_str(), {{"uShadowMode", mode}, {"uShadowTaps", taps}});
}

// The programs of each kind: without a shadow, then with the shadow map read with one tap and
// with four.
size_t ShadowIndex(bool map, int taps) { return map ? (taps > 1 ? 2 : 1) : 0; }

bool AnyGlossy(const std::vector<InstanceData>& instances, size_t first, size_t count) {
    for (size_t i = first; i < first + count; ++i)
        if (instances[i].specular > 0.0f) return true;
    return false;
}

}  // namespace

QualitySettings QualitySettings::For(int level) {
    // On a phone (and on the software renderer this game is checked with) the pixels are the
    // cost: the shadow map's extra pass and its per-pixel lookups are kept for HIGH; LOW and
    // MEDIUM darken a soft patch under the car, which still shows how high a jump is.
    QualitySettings q;
    switch (level) {
        case 1:
            q.detail = 0.35f;
            q.trilinear = false;
            q.smallestPixels = 1.0f;
            break;
        case 3:
            q.shadowMapSize = 1024;
            q.shadowExtent = 72.0f;
            q.shadowTaps = 1;
            q.detail = 1.0f;
            // Anisotropic filtering costs a software renderer more than the shadow map does, and
            // so would smoothing the edges: a pass over the whole screen costs what a layer of
            // the scene does. HIGH is the full resolution instead.
            // Blending two mipmap levels would read every texture twice per pixel, which costs
            // more than the shadow map's lookup: the nearest level is read, as at MEDIUM.
            q.anisotropy = 1.0f;
            q.trilinear = false;
            q.smallestPixels = 0.5f;
            break;
        default:
            q.detail = 0.55f;
            q.trilinear = false;
            break;
    }
    return q;
}

SceneRenderer::SceneRenderer()
    : depthProgram_("depth", kDepthVertex, kDepthFragment),
      particleProgram_("particles", kParticleVertex, kParticleFragment),
      sunProgram_("sun", kSunVertex, kSunFragment) {
    for (size_t kind = 0; kind < 3; ++kind) {
        const int mode = kind == 0 ? 0 : 2;
        const int taps = kind == 2 ? 4 : 1;
        const std::string name = std::to_string(mode) + " " + std::to_string(taps);
        std::string fragment = MeshFragment(kMeshFragment, mode, taps);
        fullPrograms_[kind] = GlProgram("mesh " + name, MeshVertex(kMeshVertex).c_str(), fragment.c_str());
        std::string vertex = Specialised(MeshVertex(kSimpleVertex).c_str(), {{"uShadowMode", mode}});
        fragment = MeshFragment(kSimpleFragment, mode, taps);
        simplePrograms_[kind] = GlProgram("simple mesh " + name, vertex.c_str(), fragment.c_str());
        vertex = Specialised(MeshVertex(kMattVertex).c_str(), {{"uShadowMode", mode}});
        fragment = MeshFragment(kMattFragment, mode, taps);
        mattPrograms_[kind] = GlProgram("matt mesh " + name, vertex.c_str(), fragment.c_str());
    }
    for (int detail = 0; detail < 2; ++detail) {
        std::string vertex = Specialised(kSkyVertex, {{"uDetail", detail}});
        std::string fragment = Specialised(kSkyFragment, {{"uDetail", detail}});
        skyPrograms_[static_cast<size_t>(detail)] =
            GlProgram("sky " + std::to_string(detail), vertex.c_str(), fragment.c_str());
    }
    instanceBuffer_ = MakeBuffer();
    baseInstance_ = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
    skyVertexArray_ = MakeVertexArray();
    skyVertices_ = MakeBuffer();
    skyIndices_ = MakeBuffer();
    std::vector<float> grid;
    for (int r = 0; r <= kSkyRows; ++r)
        for (int c = 0; c <= kSkyColumns; ++c)
            grid.insert(grid.end(), {-1.0f + 2.0f * static_cast<float>(c) / kSkyColumns, -1.0f + 2.0f * static_cast<float>(r) / kSkyRows});
    std::vector<uint32_t> cells;
    for (int r = 0; r < kSkyRows; ++r)
        for (int c = 0; c < kSkyColumns; ++c) {
            uint32_t i = static_cast<uint32_t>(r * (kSkyColumns + 1) + c), up = i + kSkyColumns + 1;
            cells.insert(cells.end(), {i, i + 1, up + 1, i, up + 1, up});
        }
    skyIndexCount_ = static_cast<GLsizei>(cells.size());
    glBindVertexArray(skyVertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, skyVertices_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIndices_.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cells.size() * sizeof(uint32_t)), cells.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);

    particleVertexArray_ = MakeVertexArray();
    particleCorners_ = MakeBuffer();
    particleBuffer_ = MakeBuffer();
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glBindVertexArray(particleVertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners_.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.get());
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);

    clouds_ = MakeTexture();
    std::vector<uint8_t> clouds = PaintClouds();
    // The contrast curves of the cover and of its whiteness, applied once here instead of at
    // every pixel of the sky.
    std::vector<uint8_t> cover(clouds.size() * 2);
    auto curve = [](float lo, float hi, float v) {
        float t = std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f);
        return static_cast<uint8_t>(std::lround(t * t * (3.0f - 2.0f * t) * 255.0f));
    };
    for (size_t i = 0; i < clouds.size(); ++i) {
        float v = static_cast<float>(clouds[i]) / 255.0f;
        cover[i * 2] = curve(0.48f, 0.78f, v);
        cover[i * 2 + 1] = curve(0.5f, 0.9f, v);
    }
    glBindTexture(GL_TEXTURE_2D, clouds_.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, kCloudSize, kCloudSize, 0, GL_RG, GL_UNSIGNED_BYTE, cover.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);

    std::vector<const GlProgram*> meshPrograms;
    for (const GlProgram& p : fullPrograms_) meshPrograms.push_back(&p);
    for (const GlProgram& p : simplePrograms_) meshPrograms.push_back(&p);
    for (const GlProgram& p : mattPrograms_) meshPrograms.push_back(&p);
    for (const GlProgram* program : meshPrograms) {
        program->Use();
        program->Set("uSurfaces", static_cast<int>(kSurfaceUnit));
        program->Set("uShadowMap", static_cast<int>(kShadowUnit));
        for (int i = 0; i < kSurfaceCount; ++i) {
            SurfaceMapping m = MappingOf(static_cast<engine::Surface>(i));
            std::string name = "uTiles[" + std::to_string(i) + "]";
            glUniform2f(program->Uniform(name.c_str()), m.tile, m.offset);
        }
    }
    for (const GlProgram* sky : {&skyPrograms_[0], &skyPrograms_[1], &sunProgram_}) {
        sky->Use();
        sky->Set("uClouds", static_cast<int>(kCloudUnit));
    }
    sunVertexArray_ = MakeVertexArray();
    sunCorners_ = MakeBuffer();
    glBindVertexArray(sunVertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, sunCorners_.get());
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
    glUseProgram(0);
}

void SceneRenderer::RefreshWorld(const QualitySettings& q) {
    uint64_t version = engine::MeshRenderer::enabledVersion();
    size_t key = std::hash<std::string>{}(engine::RenderSettings::sceneryEnvironment) ^
                 (static_cast<size_t>(engine::RenderSettings::scenerySeed) << 1) ^
                 (engine::RenderSettings::scenery ? 0x9e3779b9u : 0u) ^ static_cast<size_t>(q.detail * 1000.0f) << 20;
    if (version == seenVersion_ && key == sceneryKey_) return;
    seenVersion_ = version;

    // Classify once per change of the live list: a coin picked up changes it, a frame does not.
    dynamic_.clear();
    std::vector<engine::MeshRenderer*> statics;
    // Hazards and other moving pieces of the track: the landscape keeps clear of them too.
    std::vector<engine::MeshRenderer*> movingTrack;
    size_t signature = 1469598103934665603ull;
    for (engine::MeshRenderer* r : engine::MeshRenderer::enabledRenderers()) {
        if (!r->mesh || r->mesh->indices.empty()) continue;
        if (IsStatic(*r)) {
            statics.push_back(r);
            // What is drawn, not only where it lives: a new level may reuse the old one's memory.
            auto mix = [&signature](size_t v) { signature = (signature ^ v) * 1099511628211ull; };
            mix(reinterpret_cast<size_t>(r));
            mix(reinterpret_cast<size_t>(r->mesh.get()));
            mix(r->mesh->vertices.size());
            engine::Matrix4x4 m = r->transform().localToWorldMatrix();
            for (float f : m.m) mix(std::hash<float>{}(f));
            mix(std::hash<float>{}(r->material.color.r + 3.0f * r->material.color.g + 7.0f * r->material.color.b));
            mix(static_cast<size_t>(r->material.surface));
        } else {
            dynamic_.push_back(r);
            if (IsTrackPart(*r)) movingTrack.push_back(r);
        }
    }
    signature ^= statics.size();
    light_.reset();
    for (engine::Light* l : engine::FindObjectsOfType<engine::Light>(true))
        if (!light_ || l->intensity > light_->intensity) light_ = l;

    if (signature == staticSignature_ && key == sceneryKey_) return;
    staticSignature_ = signature;
    sceneryKey_ = key;

    world_.Clear();
    std::vector<engine::Bounds> track;
    for (engine::MeshRenderer* r : statics) {
        engine::Matrix4x4 model = r->transform().localToWorldMatrix();
        const CanonicalMesh& c = canon_.Of(r->mesh);
        model = model * c.fromCanonical;
        engine::Bounds b = r->worldBounds();
        StaticItem item;
        item.mesh = world_.MeshSlot(c.mesh);
        item.data = MakeInstance(model, r->material);
        item.centre = b.center;
        item.radius = b.extents.magnitude();
        item.castShadows = r->castShadows;
        item.mirrored = IsMirroring(model);
        world_.Add(item);
        track.push_back(b);
    }
    sceneryProps_ = 0;
    landscape_ = false;
    if (engine::RenderSettings::scenery && !track.empty()) {
        // The landscape depends only on where the track stands: a piece that changes colour (a
        // lamp, a blinking light) or comes and goes without moving the rest keeps it, and it is
        // not made up again, which takes longer than many frames.
        // Summed, so that the order the pieces were enabled in does not matter.
        size_t layout = key;
        for (const engine::Bounds& b : track) {
            size_t h = 1469598103934665603ull;
            for (float v : {b.center.x, b.center.y, b.center.z, b.extents.x, b.extents.y, b.extents.z})
                h = (h ^ std::hash<long>{}(std::lround(v * 100.0f))) * 1099511628211ull;
            layout += h;
        }
        if (!sceneryBuilt_ || layout != sceneryLayout_) {
            // Moving pieces keep the land clear where they stand when it is made; they are left
            // out of the layout key, since they move without the land having to follow.
            for (engine::MeshRenderer* r : movingTrack) track.push_back(r->worldBounds());
            SceneryRequest request;
            request.track = std::move(track);
            request.seed = engine::RenderSettings::scenerySeed;
            request.environment = engine::RenderSettings::sceneryEnvironment;
            request.density = q.detail;
            scenery_ = BuildScenery(request);
            sceneryLayout_ = layout;
            sceneryBuilt_ = true;
            ++sceneryBuilds_;
        }
        const Scenery& scenery = scenery_;
        sceneryProps_ = scenery.props;
        landscape_ = !scenery.pieces.empty();
        for (const SceneryPiece& p : scenery.pieces) {
            engine::Bounds b = p.mesh->bounds;
            Vector3 c = p.model.MultiplyPoint(b.center);
            Vector3 e = b.extents;
            Vector3 ax = p.model.MultiplyVector({e.x, 0, 0}), ay = p.model.MultiplyVector({0, e.y, 0}),
                    az = p.model.MultiplyVector({0, 0, e.z});
            StaticItem item;
            item.mesh = world_.MeshSlot(p.mesh);
            item.lodMesh = p.lod ? world_.MeshSlot(p.lod) : UINT32_MAX;
            item.lodDistance = p.lodDistance;
            item.maxDistance = p.maxDistance;
            item.data = MakeInstance(p.model, p.material);
            item.centre = c;
            item.radius = ax.magnitude() + ay.magnitude() + az.magnitude();
            item.castShadows = p.castShadows;
            item.ground = p.ground;
            world_.Add(item);
        }
    } else {
        scenery_ = {};
        sceneryBuilt_ = false;
    }
}

void SceneRenderer::UpdateMotion() {
    engine::Transform* focus = engine::RenderSettings::focus.get();
    float dt = engine::Time::deltaTime;
    if (!focus || !focus->gameObject().activeInHierarchy()) {
        focusKnown_ = false;
        extraFov_ = 0;
        shake_ = 0;
        shakeLength_ = 0;
        return;
    }
    Vector3 p = focus->position();
    if (dt > 0) {
        if (!focusKnown_) {
            focusVelocity_ = {};
        } else {
            Vector3 step = p - focusPosition_;
            if (step.magnitude() > 25.0f) {
                // A teleport: a revive or a restart, not a speed.
                focusJumped_ = true;
                focusVelocity_ = {};
            } else {
                Vector3 v = step * (1.0f / dt);
                Vector3 change = v - focusVelocity_;
                // A hard landing stops a fall at once; a crash stops the car.
                float landing = focusVelocity_.y < -4.0f ? std::max(change.y, 0.0f) : 0.0f;
                float horizontalNow = std::hypot(v.x, v.z), horizontalBefore = std::hypot(focusVelocity_.x, focusVelocity_.z);
                float crash = std::max(horizontalBefore - horizontalNow - 6.0f, 0.0f);
                float kick = std::clamp((landing - 3.0f) * 0.03f + crash * 0.025f, 0.0f, 0.3f);
                shake_ = std::min(0.3f, std::max(shake_, kick));
                focusVelocity_ = v;
            }
        }
        focusKnown_ = true;
        float speed = std::hypot(focusVelocity_.x, focusVelocity_.z);
        speedSmoothed_ += (speed - speedSmoothed_) * std::min(1.0f, dt * 3.0f);
        shake_ *= std::exp(-dt * 5.0f);
        shakeTime_ += dt;
    }
    focusPosition_ = p;
    extraFov_ = std::clamp((speedSmoothed_ - 8.0f) * 0.18f, 0.0f, 7.0f);
    shakeLength_ = shake_;
}

void SceneRenderer::Render(int width, int height, FrameStats& stats) {
    Prepare(width, height);
    Draw(width, height, stats);
}

uint64_t SceneRenderer::Prepare(int width, int height) {
    const QualitySettings q = QualitySettings::For(engine::RenderSettings::qualityLevel);
    prepared_ = q;
    if (filteringFor_ != engine::RenderSettings::qualityLevel) {
        surfaces_.SetFiltering(q.trilinear, q.anisotropy);
        filteringFor_ = engine::RenderSettings::qualityLevel;
    }
    RefreshWorld(q);
    // The engine keeps the live systems as they come and go: one started without any renderer
    // changing (a burst on a crash) is drawn from its first frame.
    const auto& live = engine::ParticleSystem::Live();
    particleSystems_.assign(live.begin(), live.end());
    if (motionEffects_) UpdateMotion();
    return ViewKey(width, height);
}

uint64_t SceneRenderer::ViewKey(int width, int height) const {
    // Only what is live is read: the handful of moving renderers, the cameras and particles.
    // The static world is covered by its signature, the landscape by its key.
    uint64_t key = 1469598103934665603ull;
    // Eight bytes a step: the moving renderers' matrices and the particles are read every frame.
    auto bytes = [&key](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, b + i, 8);
            key = (key ^ w) * 0x9e3779b97f4a7c15ull;
            key ^= key >> 29;
        }
        for (; i < n; ++i) key = (key ^ b[i]) * 1099511628211ull;
    };
    auto word = [&key](uint64_t v) { key = (key ^ v) * 1099511628211ull ^ (v >> 29); };
    auto real = [&bytes](float f) { bytes(&f, sizeof f); };
    auto colour = [&real](const engine::Color& c) {
        real(c.r);
        real(c.g);
        real(c.b);
        real(c.a);
    };
    auto matrix = [&bytes](const engine::Matrix4x4& m) { bytes(m.m, sizeof(m.m)); };
    auto pointer = [&word](const void* p) { word(reinterpret_cast<uintptr_t>(p)); };
    word(static_cast<uint64_t>(width));
    word(static_cast<uint64_t>(height));
    word(static_cast<uint64_t>(engine::RenderSettings::qualityLevel));
    word(engine::MeshRenderer::enabledVersion());
    word(staticSignature_);
    word(sceneryKey_);
    word(sceneryLayout_);
    word(motionEffects_ ? 1 : 0);
    real(extraFov_);
    real(shakeLength_);
    real(shakeTime_);
    // The clouds drift with the game's clock.
    real(static_cast<float>(engine::Time::time));
    word(static_cast<uint64_t>(engine::Input::screenWidth));
    word(static_cast<uint64_t>(engine::Input::screenHeight));
    colour(engine::RenderSettings::ambientLight);
    colour(engine::RenderSettings::skyTop);
    colour(engine::RenderSettings::skyHorizon);
    word(engine::RenderSettings::fog ? 1 : 0);
    colour(engine::RenderSettings::fogColor);
    real(engine::RenderSettings::fogStart);
    real(engine::RenderSettings::fogEnd);
    if (engine::Transform* focus = engine::RenderSettings::focus.get()) {
        pointer(focus);
        word(focus->gameObject().activeInHierarchy() ? 1 : 0);
        Vector3 p = focus->position();
        bytes(&p, sizeof p);
    }
    if (engine::Light* light = light_.get()) {
        pointer(light);
        word(light->isActiveAndEnabled() ? 1 : 0);
        colour(light->color);
        real(light->intensity);
        matrix(light->transform().localToWorldMatrix());
    }
    for (engine::Camera* camera : engine::Camera::allCameras()) {
        pointer(camera);
        word(camera->isActiveAndEnabled() ? 1 : 0);
        word(camera->CompareTag("MainCamera") ? 1 : 0);
        matrix(camera->transform().localToWorldMatrix());
        real(camera->fieldOfView);
        real(camera->nearClipPlane);
        real(camera->farClipPlane);
        real(camera->depth);
        colour(camera->backgroundColor);
        word(camera->clearDepthOnly ? 1 : 0);
        real(camera->viewport.x);
        real(camera->viewport.y);
        real(camera->viewport.width);
        real(camera->viewport.height);
    }
    for (const engine::MeshRenderer* r : dynamic_) {
        pointer(r);
        pointer(r->mesh.get());
        word(r->isActiveAndEnabled() ? 1 : 0);
        word(r->castShadows ? 1 : 0);
        matrix(r->transform().localToWorldMatrix());
        const engine::Material& m = r->material;
        colour(m.color);
        colour(m.emission);
        word((m.transparent ? 1u : 0u) | (m.unlit ? 2u : 0u) | static_cast<uint64_t>(m.surface) << 2);
        real(m.specular);
    }
    for (const engine::ParticleSystem* ps : particleSystems_) {
        pointer(ps);
        word(ps->isActiveAndEnabled() ? 1 : 0);
        // How the particles are drawn, as well as where they are.
        word(ps->renderer.enabled ? 1 : 0);
        word(static_cast<uint64_t>(ps->renderer.blend));
        real(ps->renderer.softness);
        matrix(ps->transform().localToWorldMatrix());
        const auto& particles = ps->particles();
        word(particles.size());
        if (!particles.empty()) bytes(particles.data(), particles.size() * sizeof(particles[0]));
    }
    return key;
}

void SceneRenderer::Draw(int width, int height, FrameStats& stats) {
    const QualitySettings q = prepared_;
    stats.staticItems = static_cast<int>(world_.size());

    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    std::vector<engine::Camera*> cameras = engine::Camera::allCameras();
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    shadowReady_ = false;
    bool shadowTried = false;
    for (engine::Camera* camera : cameras) {
        if (!camera->isActiveAndEnabled()) continue;
        if (!shadowTried && !camera->clearDepthOnly) {
            shadowTried = true;
            shadowReady_ = PrepareShadow(q, stats);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        }
        DrawCamera(*camera, width, height, q, stats);
        ++stats.cameras;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    if (++frame_ % 120 == 0) {
        canon_.Sweep();
        meshes_.Sweep();
    }
}

void SceneRenderer::AppendBuckets(const StaticBuckets& buckets, std::vector<DrawRange>& ranges) {
    for (uint32_t key : buckets.order) {
        const auto& list = buckets.perMesh[key];
        if (list.empty()) continue;
        ranges.push_back({key >> 1, nullptr, frameInstances_.size(), list.size(), (key & 1u) != 0});
        frameInstances_.insert(frameInstances_.end(), list.begin(), list.end());
    }
}

bool SceneRenderer::PrepareShadow(const QualitySettings& q, FrameStats& stats) {
    engine::Light* light = light_.get();
    engine::Transform* focus = engine::RenderSettings::focus.get();
    if (q.shadowMapSize <= 0 || !light || !light->isActiveAndEnabled() || !focus ||
        !focus->gameObject().activeInHierarchy())
        return false;
    if (!shadowFramebuffer_ || shadowSize_ != q.shadowMapSize) {
        shadowSize_ = q.shadowMapSize;
        shadowDepth_ = MakeTexture();
        glBindTexture(GL_TEXTURE_2D, shadowDepth_.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        GLuint fb = 0;
        glGenFramebuffers(1, &fb);
        shadowFramebuffer_ = GlFramebuffer(fb);
        shadowDrawn_ = false;
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth_.get(), 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            shadowFramebuffer_.reset();
            shadowSize_ = 0;
            return false;
        }
    }

    // The box follows the car in whole texels of the map, so its edges do not crawl as it moves.
    Vector3 direction = light->transform().forward().normalized();
    engine::Quaternion rotation = engine::Quaternion::LookRotation(
        direction, std::fabs(direction.y) > 0.99f ? Vector3::forward() : Vector3::up());
    engine::Matrix4x4 view = engine::Matrix4x4::View(Vector3::zero(), rotation);
    Vector3 centre = focus->position();
    Vector3 local = view.MultiplyPoint(centre);
    const float half = q.shadowExtent * 0.5f;
    const float texel = q.shadowExtent / static_cast<float>(shadowSize_);
    local.x = std::round(local.x / texel) * texel;
    local.y = std::round(local.y / texel) * texel;
    const float depthRange = 160.0f;
    engine::Matrix4x4 ortho = engine::Matrix4x4::Ortho(local.x - half, local.x + half, local.y - half, local.y + half,
                                                       -local.z - depthRange, -local.z + depthRange);
    shadowViewProjection_ = ortho * view;
    shadowPrism_.view = view;
    shadowPrism_.x = local.x;
    shadowPrism_.y = local.y;
    shadowPrism_.half = half;
    // The world box the map can hold, for picking its casters.
    Vector3 r{half * 1.5f + 20.0f, depthRange, half * 1.5f + 20.0f};
    shadowLo_ = {centre.x - r.x, centre.y - 60.0f, centre.z - r.z};
    shadowHi_ = {centre.x + r.x, centre.y + 40.0f, centre.z + r.z};
    return true;
}

void SceneRenderer::SetLighting(const GlProgram& program, const CameraView& view, const QualitySettings& q, bool shadowReady) {
    program.Use();
    Vector3 direction{0.3f, -0.8f, 0.5f};
    engine::Color color{0, 0, 0, 1};
    if (engine::Light* light = light_.get(); light && light->isActiveAndEnabled()) {
        direction = light->transform().forward();
        color = light->color;
        color.r *= light->intensity;
        color.g *= light->intensity;
        color.b *= light->intensity;
    }
    program.Set("uLightDirection", direction.normalized());
    program.Set("uLightColor", Square(color));
    engine::Color a = engine::RenderSettings::ambientLight;
    program.Set("uAmbientSky", Square(a));
    // Light bounced from the ground is dimmer and a little warmer than the sky's.
    program.Set("uAmbientGround", Vector3{a.r * a.r * 0.62f, a.g * a.g * 0.6f, a.b * a.b * 0.55f});
    program.Set("uEye", view.position);
    program.Set("uEyeForward", view.forward);
    program.Set("uFog", engine::RenderSettings::fog ? 1 : 0);
    engine::Color f = engine::RenderSettings::fogColor;
    program.Set("uFogColor", Vector3{f.r, f.g, f.b});
    program.Set("uFogRange", engine::Vector2{engine::RenderSettings::fogStart, engine::RenderSettings::fogEnd});
    program.Set("uViewProjection", view.viewProjection);
    program.Set("uShadowViewProjection", shadowViewProjection_);
    int mode = 0;
    if (shadowReady) {
        mode = 2;
        glActiveTexture(GL_TEXTURE0 + kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, shadowDepth_.get());
        glActiveTexture(GL_TEXTURE0);
        float texel = q.shadowExtent / static_cast<float>(std::max(shadowSize_, 1));
        program.Set("uShadowTexel", 1.0f / static_cast<float>(std::max(shadowSize_, 1)));
        program.Set("uShadowOffset", texel * 1.5f);
    }
    program.Set("uShadowMode", mode);
    program.Set("uShadowTaps", q.shadowTaps);
}

void SceneRenderer::DrawCamera(const engine::Camera& camera, int width, int height, const QualitySettings& q,
                               FrameStats& stats) {
    const engine::Rect& vp = camera.viewport;
    int x0 = std::clamp(static_cast<int>(std::lround(vp.x * static_cast<float>(width))), 0, width);
    int y0 = std::clamp(static_cast<int>(std::lround(vp.y * static_cast<float>(height))), 0, height);
    int x1 = std::clamp(static_cast<int>(std::lround((vp.x + vp.width) * static_cast<float>(width))), 0, width);
    int y1 = std::clamp(static_cast<int>(std::lround((vp.y + vp.height) * static_cast<float>(height))), 0, height);
    if (x1 <= x0 || y1 <= y0) return;

    CameraView view = CameraView::Of(camera);
    if (motionEffects_ && camera.CompareTag("MainCamera") && (extraFov_ > 0 || shakeLength_ > 0)) {
        // Drawn wider and shaken; the camera itself (and all the game asks of it) is untouched.
        float fov = camera.fieldOfView + extraFov_;
        float t = shakeTime_;
        Vector3 offset = view.right * (shakeLength_ * (std::sin(t * 37.0f) * 0.6f + std::sin(t * 23.0f) * 0.4f)) +
                         view.up * (shakeLength_ * (std::sin(t * 31.0f + 1.3f) * 0.6f + std::sin(t * 17.0f) * 0.4f));
        view.position = view.position + offset;
        view.view = engine::Matrix4x4::View(view.position, camera.transform().rotation());
        view.projection = engine::Matrix4x4::Perspective(fov, view.aspect, camera.nearClipPlane, camera.farClipPlane);
        view.viewProjection = view.projection * view.view;
        view.tanHalfFovY = std::tan(fov * 0.5f * engine::Mathf::Deg2Rad);
    }

    // Everything this camera draws goes into one instance buffer: the moving renderers, the
    // static cells in view, and the shadow casters.
    const float minRatio = MinRadiusPerDistance(q.smallestPixels, y1 - y0, view.tanHalfFovY);
    list_.Build(camera, dynamic_, particleSystems_, &canon_, minRatio);
    stats.culled += list_.culled + list_.tooSmall;
    frameInstances_.assign(list_.instances.begin(), list_.instances.end());
    bool sky = !camera.clearDepthOnly && engine::RenderSettings::skyTop.a > 0.0f;
    bool shadow = shadowReady_ && !camera.clearDepthOnly;

    // A still view of a still world: the static part (and a plain sky) is drawn once and kept
    // with its depth, and copied back on the following frames instead of being shaded again.
    // The frame after the view stops draws it first and keeps it; until then the usual order
    // (moving pieces first, near to far) spares the pixels hidden behind them.
    GLint drawTarget = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawTarget);
    const bool stillable = stillOn_ && !stillBroken_ && drawTarget != 0 && !camera.clearDepthOnly && !shadow &&
                           !world_.empty();
    const uint64_t still = stillable ? StillKey(camera, view, q, drawTarget, x0, y0, x1, y1, width, height, sky) : 0;
    const bool reuseStill = still != 0 && still == stillKey_ && stillWidth_ == width && stillHeight_ == height;
    bool keepStill = still != 0 && !reuseStill && still == lastStillKey_;
    // Switched off (to compare), what is kept stays as it was for when it is on again.
    if (stillOn_) {
        lastStillKey_ = still;
        if (!reuseStill && !keepStill) stillKey_ = 0;
    }

    // What the shadow map cannot reach (the land and track far from the car: about half of the
    // picture) is drawn without reading it.
    visible_.Clear();
    unshadowed_.Clear();
    staticRanges_.clear();
    plainRanges_.clear();
    if (!reuseStill) {
        world_.Collect(Frustum::Of(view.viewProjection), view.position, q.detail > 0.9f ? 1.0f : 0.5f + q.detail * 0.5f,
                       visible_, minRatio, shadow ? &shadowPrism_ : nullptr, &unshadowed_);
        AppendBuckets(visible_, staticRanges_);
        AppendBuckets(unshadowed_, plainRanges_);
    }
    shadowRanges_.clear();
    if (shadow) {
        shadowStatic_.Clear();
        world_.CollectBox(shadowLo_, shadowHi_, shadowStatic_);
        AppendBuckets(shadowStatic_, shadowRanges_);
        // Moving casters (the car above all) grouped by mesh.
        shadowDynamic_.Clear();
        dynamicSlots_.clear();
        dynamicMeshes_.clear();
        for (engine::MeshRenderer* r : dynamic_) {
            if (!r->castShadows || !r->isActiveAndEnabled() || r->material.transparent || r->material.unlit) continue;
            engine::Bounds b = r->worldBounds();
            if (b.center.x + b.extents.x < shadowLo_.x || b.center.x - b.extents.x > shadowHi_.x ||
                b.center.z + b.extents.z < shadowLo_.z || b.center.z - b.extents.z > shadowHi_.z)
                continue;
            const CanonicalMesh& c = canon_.Of(r->mesh);
            auto [it, fresh] = dynamicSlots_.try_emplace(c.mesh.get(), static_cast<uint32_t>(dynamicMeshes_.size()));
            if (fresh) dynamicMeshes_.push_back(c.mesh);
            shadowDynamic_.Add(it->second * 2, MakeInstance(r->transform().localToWorldMatrix() * c.fromCanonical, r->material));
        }
        for (uint32_t key : shadowDynamic_.order) {
            const auto& list = shadowDynamic_.perMesh[key];
            shadowRanges_.push_back({0, dynamicMeshes_[key >> 1], frameInstances_.size(), list.size(), false});
            frameInstances_.insert(frameInstances_.end(), list.begin(), list.end());
        }
    }

    if (!frameInstances_.empty()) {
        size_t bytes = frameInstances_.size() * sizeof(InstanceData);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
        if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        // A fresh store each time lets the driver keep drawing from the previous camera's data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), frameInstances_.data());
    }

    auto meshOf = [&](const DrawRange& r) -> const std::shared_ptr<const engine::Mesh>& {
        if (r.owner) return r.owner;
        return world_.mesh(r.slot);
    };

    bool redrawShadow = false;
    if (shadow) {
        // The map holds what it held last time when nothing in it has moved (a car waiting at
        // the start, a paused game, a second camera): it is drawn again only when its box or
        // any caster in it changed.
        size_t casterKey = 1469598103934665603ull ^ static_cast<size_t>(shadowSize_);
        auto mix = [&casterKey](const void* data, size_t bytes) {
            const auto* b = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < bytes; ++i) casterKey = (casterKey ^ b[i]) * 1099511628211ull;
        };
        mix(shadowViewProjection_.m, sizeof(shadowViewProjection_.m));
        for (const DrawRange& r : shadowRanges_) {
            const void* mesh = meshOf(r).get();
            mix(&mesh, sizeof(mesh));
            mix(&frameInstances_[r.first], r.count * sizeof(InstanceData));
        }
        redrawShadow = !shadowDrawn_ || casterKey != shadowKey_;
        shadowKey_ = casterKey;
        shadowDrawn_ = true;
        for (const DrawRange& r : shadowRanges_) stats.shadowCasters += static_cast<int>(r.count);
    }
    if (redrawShadow) {
        GLint target = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_.get());
        glViewport(0, 0, shadowSize_, shadowSize_);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The faces turned away from the sun: half the pixels, and no shadow acne on lit faces.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glFrontFace(kFrontFace);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 2.0f);
        depthProgram_.Use();
        depthProgram_.Set("uViewProjection", shadowViewProjection_);
        ++stats.shadowDraws;
        for (const DrawRange& r : shadowRanges_) {
            const auto& mesh = meshOf(r);
            const GpuMesh& g = meshes_.Get(mesh);
            DrawInstances(g, r.first, r.count);
            ++stats.drawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glCullFace(GL_BACK);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        PassTimes::Get().Mark("shadow");
    }

    glViewport(x0, y0, x1 - x0, y1 - y0);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // Looking down from above the landscape, the ground covers everything well below the
    // horizon: the sky is drawn only down to a little under it, and the colour cleared to the
    // haze for whatever the ground leaves open there (a cleared tile also costs a software
    // renderer less than one read back).
    skyFrom_ = 0;
    const bool opaqueSky = sky && engine::RenderSettings::skyTop.a >= 1.0f;
    if (reuseStill) {
        // The kept colour and depth cover the whole view: nothing to clear.
        CopyStill(still_.framebuffer.get(), static_cast<GLuint>(drawTarget), x0, y0, x1, y1, drawTarget);
        ++stats.stillReused;
    } else if (opaqueSky && landscape_ && view.position.y > scenery_.groundLevel + 2.0f) {
        skyFrom_ = SkyRowsFrom(view);
        const engine::Color h = engine::RenderSettings::skyHorizon;
        glClearColor(h.r * 0.9f, h.g * 0.91f, h.b * 0.925f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clearDepthOnly || opaqueSky) {
        // An opaque sky covers every pixel the world leaves free.
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        engine::Color bg = camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    PassTimes::Get().Mark("clear");

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0 + kSurfaceUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_.id());
    // Matt surfaces (the road, the landscape: most of the pixels) take their light from the
    // vertices, which on flat faces is exact; paint and metal at HIGH get theirs per pixel.
    // The car's shadow is the shadow map's where there is one, else its patch on the road.
    const size_t kind = ShadowIndex(shadow, q.shadowTaps);
    surface_ = &mattPrograms_[kind];
    gloss_ = q.shadowMapSize > 0 ? &fullPrograms_[kind] : &simplePrograms_[kind];
    SetLighting(*gloss_, view, q, shadow);
    SetLighting(*surface_, view, q, shadow);
    current_ = nullptr;
    if (keepStill) {
        for (const DrawRange& r : staticRanges_) DrawMesh(meshOf(r), r.first, r.count, r.mirrored, stats);
        if (sky && skyFrom_ < kSkyRows) {
            DrawSky(view);
            ++stats.drawCalls;
            current_ = nullptr;
        }
        if (KeepStill(drawTarget, x0, y0, x1, y1, width, height)) {
            stillKey_ = still;
            ++stats.stillKept;
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        for (const MeshBatch& batch : list_.opaque) DrawMesh(batch.mesh, batch.first, batch.count, batch.mirrored, stats);
    } else {
        for (const MeshBatch& batch : list_.opaque) DrawMesh(batch.mesh, batch.first, batch.count, batch.mirrored, stats);
        // The software renderer bins every draw on this thread and shades the bins on its own
        // threads only once they are handed over: handed over in parts, the shading of the first
        // draws runs while the later ones are still being binned.
        glFlush();
        size_t drawn = 0;
        for (const DrawRange& r : staticRanges_) {
            DrawMesh(meshOf(r), r.first, r.count, r.mirrored, stats);
            if (++drawn % kDrawsPerHandOver == 0) glFlush();
        }
        if (!plainRanges_.empty()) {
            surface_ = &mattPrograms_[0];
            gloss_ = q.shadowMapSize > 0 ? &fullPrograms_[0] : &simplePrograms_[0];
            SetLighting(*gloss_, view, q, false);
            SetLighting(*surface_, view, q, false);
            current_ = nullptr;
            for (const DrawRange& r : plainRanges_) {
                DrawMesh(meshOf(r), r.first, r.count, r.mirrored, stats);
                if (++drawn % kDrawsPerHandOver == 0) glFlush();
            }
        }
    }
    PassTimes::Get().Mark("opaque");
    // A kept or copied view holds its sky already.
    if (sky && skyFrom_ < kSkyRows && !keepStill && !reuseStill) {
        // After the solids, so the sky is shaded only where nothing covers it.
        DrawSky(view);
        ++stats.drawCalls;
        current_ = nullptr;
        PassTimes::Get().Mark("sky");
    }

    if (!list_.transparent.empty()) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        for (const TransparentDraw& draw : list_.transparent) {
            if (draw.particles) {
                DrawParticles(*draw.particles, view, stats);
                current_ = nullptr;
                continue;
            }
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            DrawMesh(draw.meshes.mesh, draw.meshes.first, draw.meshes.count, draw.meshes.mirrored, stats);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        PassTimes::Get().Mark("transparent");
    }
    glFrontFace(kFrontFace);
}

int SceneRenderer::SkyRowsFrom(const CameraView& view) {
    // A row is left out when every one of its corners looks more than 3.4 degrees under the
    // horizon, and so do all the rows under it (a rolled view keeps them all).
    const float tanX = view.tanHalfFovY * view.aspect, tanY = view.tanHalfFovY;
    auto below = [&](int row) {
        const float y = -1.0f + 2.0f * static_cast<float>(row) / kSkyRows;
        for (int c = 0; c <= kSkyColumns; ++c) {
            const float x = -1.0f + 2.0f * static_cast<float>(c) / kSkyColumns;
            Vector3 dir = view.forward + view.right * (x * tanX) + view.up * (y * tanY);
            if (dir.y > -0.06f * dir.magnitude()) return false;
        }
        return true;
    };
    int from = 0;
    // Row r spans grid lines r and r + 1.
    while (from < kSkyRows && below(from) && below(from + 1)) ++from;
    return from;
}

uint64_t SceneRenderer::StillKey(const engine::Camera& camera, const CameraView& view, const QualitySettings& q,
                                 GLint target, int x0, int y0, int x1, int y1, int width, int height, bool sky) const {
    // Everything the static part of the picture is shaded from. A sky with clouds drifts with
    // the clock, and a shadow map follows the car: neither view is still.
    engine::Light* light = light_.get();
    const bool lit = light && light->isActiveAndEnabled();
    if (sky && engine::RenderSettings::scenery && lit) return 0;
    uint64_t key = 1469598103934665603ull;
    auto bytes = [&key](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) key = (key ^ b[i]) * 1099511628211ull;
    };
    auto word = [&bytes](uint64_t v) { bytes(&v, sizeof v); };
    auto colour = [&bytes](const engine::Color& c) { bytes(&c, sizeof c); };
    bytes(view.viewProjection.m, sizeof(view.viewProjection.m));
    bytes(&view.position, sizeof view.position);
    for (int v : {static_cast<int>(target), x0, y0, x1, y1, width, height, engine::RenderSettings::qualityLevel})
        word(static_cast<uint64_t>(v));
    word(staticSignature_);
    word(sceneryKey_);
    word(sceneryLayout_);
    word(world_.size());
    word(sky ? 1 : 0);
    colour(camera.backgroundColor);
    colour(engine::RenderSettings::ambientLight);
    colour(engine::RenderSettings::skyTop);
    colour(engine::RenderSettings::skyHorizon);
    word(engine::RenderSettings::fog ? 1 : 0);
    colour(engine::RenderSettings::fogColor);
    bytes(&engine::RenderSettings::fogStart, sizeof(float));
    bytes(&engine::RenderSettings::fogEnd, sizeof(float));
    for (float f : {static_cast<float>(q.shadowMapSize), q.shadowExtent, static_cast<float>(q.shadowTaps), q.detail,
                    q.trilinear ? 1.0f : 0.0f, q.anisotropy, q.smallestPixels})
        bytes(&f, sizeof f);
    if (lit) {
        colour(light->color);
        bytes(&light->intensity, sizeof(float));
        Vector3 d = light->transform().forward();
        bytes(&d, sizeof d);
    }
    return key == 0 ? 1 : key;
}

bool SceneRenderer::KeepStill(GLint target, int x0, int y0, int x1, int y1, int width, int height) {
    if (!still_.framebuffer || stillWidth_ != width || stillHeight_ != height) {
        // The same formats as the view it copies, so the copy is a plain one.
        still_ = MakeTarget(width, height);
        stillWidth_ = width;
        stillHeight_ = height;
        if (!still_.framebuffer) {
            engine::Debug::LogWarning("The still view cannot be kept: its copy cannot be made; every frame is drawn whole");
            stillBroken_ = true;
            return false;
        }
    }
    // Errors left from earlier drawing are not the copy's (a lost context keeps reporting one).
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    CopyStill(static_cast<GLuint>(target), still_.framebuffer.get(), x0, y0, x1, y1, target);
    if (glGetError() != GL_NO_ERROR) {
        // A view whose depth is kept in another format cannot be copied as it is.
        engine::Debug::LogWarning("The still view cannot be kept: the driver will not copy it; every frame is drawn whole");
        stillBroken_ = true;
        still_.framebuffer.reset();
        return false;
    }
    return true;
}

void SceneRenderer::CopyStill(GLuint from, GLuint to, int x0, int y0, int x1, int y1, GLint target) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

void SceneRenderer::DrawSky(const CameraView& view) {
    // At the far plane: it passes only where the depth buffer is still clear.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    engine::Color top = engine::RenderSettings::skyTop;
    engine::Color horizon = engine::RenderSettings::skyHorizon;
    bool blend = top.a < 1.0f;
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    engine::Light* light = light_.get();
    bool detail = engine::RenderSettings::scenery && light && light->isActiveAndEnabled();
    const GlProgram& skyProgram_ = skyPrograms_[detail ? 1 : 0];
    skyProgram_.Use();
    skyProgram_.Set("uForward", view.forward);
    skyProgram_.Set("uRight", view.right);
    skyProgram_.Set("uUp", view.up);
    skyProgram_.Set("uTan", engine::Vector2{view.tanHalfFovY * view.aspect, view.tanHalfFovY});
    skyProgram_.Set("uTop", top);
    skyProgram_.Set("uHorizon", Vector3{horizon.r, horizon.g, horizon.b});
    // Below the horizon the haze darkens a little, so a view down past the track is not
    // mistaken for sky.
    skyProgram_.Set("uBelow", Vector3{horizon.r * 0.8f, horizon.g * 0.82f, horizon.b * 0.85f});
    Vector3 sun = detail ? -light->transform().forward().normalized() : Vector3::up();
    Vector3 sunColor = detail ? Vector3{light->color.r, light->color.g, light->color.b * 0.9f} : Vector3::zero();
    float cloudShift = static_cast<float>(std::fmod(engine::Time::time * 0.002, 1.0));
    if (detail) {
        skyProgram_.Set("uSun", sun);
        skyProgram_.Set("uSunColor", sunColor);
        skyProgram_.Set("uCloudShift", cloudShift);
        glActiveTexture(GL_TEXTURE0 + kCloudUnit);
        glBindTexture(GL_TEXTURE_2D, clouds_.get());
        glActiveTexture(GL_TEXTURE0);
    }
    glBindVertexArray(skyVertexArray_.get());
    // The rows of the grid from skyFrom_ up (they run from the bottom of the view).
    const GLsizei perRow = skyIndexCount_ / kSkyRows;
    glDrawElements(GL_TRIANGLES, perRow * (kSkyRows - skyFrom_), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(skyFrom_) * static_cast<uintptr_t>(perRow) * sizeof(uint32_t)));
    if (detail && Vector3::Dot(sun, view.forward) > 0.0f) {
        // Added over the sky where it is still uncovered: the sun behind the track stays hidden.
        Vector3 a = Vector3::Cross(sun, std::fabs(sun.y) > 0.9f ? Vector3::right() : Vector3::up()).normalized();
        Vector3 b = Vector3::Cross(sun, a).normalized();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        sunProgram_.Use();
        sunProgram_.Set("uRotation", view.viewProjection);
        sunProgram_.Set("uSun", sun);
        sunProgram_.Set("uSunA", a);
        sunProgram_.Set("uSunB", b);
        sunProgram_.Set("uSunColor", sunColor);
        sunProgram_.Set("uCloudShift", cloudShift);
        glBindVertexArray(sunVertexArray_.get());
        glDrawArrays(GL_TRIANGLES, 0, 6);
        blend = true;
    }
    if (blend) glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void SceneRenderer::DrawMesh(const std::shared_ptr<const engine::Mesh>& mesh, size_t first, size_t count, bool mirrored,
                             FrameStats& stats) {
    if (count == 0 || !mesh) return;
    const GlProgram* program = AnyGlossy(frameInstances_, first, count) ? gloss_ : surface_;
    if (program != current_) {
        program->Use();
        current_ = program;
    }
    const GpuMesh& g = meshes_.Get(mesh);
    glFrontFace(mirrored ? kMirroredFrontFace : kFrontFace);
    DrawInstances(g, first, count);
    ++stats.drawCalls;
    stats.meshInstances += static_cast<int>(count);
    stats.triangles += static_cast<int>(g.indexCount / 3) * static_cast<int>(count);

}

void SceneRenderer::DrawInstances(const GpuMesh& g, size_t first, size_t count) {
    glBindVertexArray(g.vertexArray.get());
    if (!baseInstance_) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
        SetInstanceAttributes(first);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        return;
    }
    // The mesh's vertex array reads its instances from the start of the frame's buffer, set
    // once; each draw only says where its instances begin. Pointing seven attributes anew for
    // every draw costs a software driver more than many of the draws themselves.
    if (g.instancesFrom != instanceBuffer_.get()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.get());
        SetInstanceAttributes(0);
        g.instancesFrom = instanceBuffer_.get();
    }
    glDrawElementsInstancedBaseInstance(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count),
                                        static_cast<GLuint>(first));
}

void SceneRenderer::DrawParticles(const engine::ParticleSystem& system, const CameraView& view, FrameStats& stats) {
    const auto& particles = system.particles();
    if (particles.empty()) return;
    particleScratch_.clear();
    particleScratch_.reserve(particles.size() * 8);
    float scale = 1.0f;
    if (system.main.simulationSpace == engine::ParticleSimulationSpace::Local) {
        Vector3 s = system.transform().lossyScale();
        scale = (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
    }
    for (const engine::Particle& p : particles) {
        if (p.color.a <= 0.0f || p.size <= 0.0f) continue;
        Vector3 w = system.WorldPosition(p);
        particleScratch_.insert(particleScratch_.end(),
                                {w.x, w.y, w.z, p.size * scale, p.color.r, p.color.g, p.color.b, p.color.a});
    }
    if (particleScratch_.empty()) return;
    size_t bytes = particleScratch_.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.get());
    if (bytes > particleCapacity_) particleCapacity_ = std::max(bytes, particleCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleScratch_.data());

    glDisable(GL_CULL_FACE);
    if (system.renderer.blend == engine::ParticleBlend::Additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    particleProgram_.Use();
    particleProgram_.Set("uViewProjection", view.viewProjection);
    particleProgram_.Set("uRight", view.right);
    particleProgram_.Set("uUp", view.up);
    particleProgram_.Set("uSoftness", engine::Mathf::Clamp01(system.renderer.softness));
    glBindVertexArray(particleVertexArray_.get());
    auto count = static_cast<GLsizei>(particleScratch_.size() / 8);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
    ++stats.drawCalls;
    stats.particles += count;
    glEnable(GL_CULL_FACE);
}

}  // namespace render
