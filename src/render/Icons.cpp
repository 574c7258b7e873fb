/*
 * Describes a fixed set of icons as geometry and rasterises them into one alpha atlas. An icon is
 * a list of simple shapes in a unit square with y pointing up, painted in order: a cut shape
 * erases what came before it, and later shapes can fill the hole again. MakeIcons assembles the
 * lists and their bounds once, and BuiltInIcons keeps the result for FindIcon and BuildIconAtlas.
 * The atlas samples points through Icon::Covers and InShape, which rejects by bounds first, so the
 * bounds must be set before any sampling.
 */
#include "render/Icons.h"

#include <algorithm>
#include <cmath>

namespace render {

using engine::Vector2;
using Kind = IconShape::Kind;

namespace {

constexpr Vector2 kCentre{0.5f, 0.5f};

IconShape Poly(std::vector<Vector2> points) {
    IconShape s;
    s.kind = Kind::Polygon;
    s.points = std::move(points);
    return s;
}

IconShape Rect(float x0, float y0, float x1, float y1) { return Poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

IconShape Disc(Vector2 c, float r) {
    IconShape s;
    s.kind = Kind::Disc;
    s.centre = c;
    s.radius = r;
    return s;
}

// Angles run counter-clockwise from the right. Equal ends, as in the defaults, mean the whole ring
// and not an empty arc.
IconShape Ring(Vector2 c, float r, float inner, float from = 0.0f, float to = 0.0f) {
    IconShape s;
    s.kind = Kind::Ring;
    s.centre = c;
    s.radius = r;
    s.inner = inner;
    s.fromDegrees = from;
    s.toDegrees = to;
    return s;
}

// Covers the points within half the width of the segment, so the ends are round and reach width /
// 2 beyond a and b.
IconShape Bar(Vector2 a, Vector2 b, float width) {
    IconShape s;
    s.kind = Kind::Bar;
    s.a = a;
    s.b = b;
    s.width = width;
    return s;
}

// Works on a copy and only marks it; what it erases depends on its place in the icon's list.
IconShape Cut(IconShape s) {
    s.cut = true;
    return s;
}

// The same icon turned about the centre by a multiple of 90 degrees or mirrored left to right.
Vector2 Turn(Vector2 p, int quarterTurns, bool mirror) {
    // Mirrors first, then turns counter-clockwise.
    Vector2 d = p - kCentre;
    if (mirror) d.x = -d.x;
    // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
    // again: -1 becomes 3 turns.
    for (int i = 0; i < ((quarterTurns % 4) + 4) % 4; ++i) d = {-d.y, d.x};
    return kCentre + d;
}

// Moves the geometry but not lo and hi, so ComputeBounds has to run afterwards, as MakeIcons does
// when it adds the icon.
std::vector<IconShape> Transformed(std::vector<IconShape> shapes, int quarterTurns, bool mirror) {
    for (IconShape& s : shapes) {
        for (Vector2& p : s.points) p = Turn(p, quarterTurns, mirror);
        s.centre = Turn(s.centre, quarterTurns, mirror);
        s.a = Turn(s.a, quarterTurns, mirror);
        s.b = Turn(s.b, quarterTurns, mirror);
        // A whole ring looks the same at any angle, so only arcs need theirs changed.
        if (s.kind == Kind::Ring && s.fromDegrees != s.toDegrees) {
            float from = s.fromDegrees, to = s.toDegrees;
            if (mirror) {
                // Mirroring sends an angle a to 180 - a and reverses the direction, so the ends
                // swap to keep the arc counter-clockwise: 0 to 60 becomes 120 to 180.
                float f = 180.0f - to, t = 180.0f - from;
                from = f;
                to = t;
            }
            // The angles may leave 0 to 360 here; InShape wraps the differences it uses.
            s.fromDegrees = from + 90.0f * static_cast<float>(quarterTurns);
            s.toDegrees = to + 90.0f * static_cast<float>(quarterTurns);
        }
    }
    return shapes;
}

Vector2 OnCircle(Vector2 c, float r, float degrees) {
    float a = degrees * engine::Mathf::Deg2Rad;
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

std::vector<Icon> MakeIcons() {
    std::vector<Icon> icons;
    auto add = [&](std::string name, std::vector<IconShape> shapes) {
        // Done here for all icons, since InShape turns away points outside lo and hi before it
        // looks at the shape.
        for (IconShape& shape : shapes) shape.ComputeBounds();
        icons.push_back({std::move(name), std::move(shapes)});
    };

    std::vector<IconShape> arrowLeft = {Poly({{0.1f, 0.5f}, {0.5f, 0.88f}, {0.5f, 0.12f}}), Rect(0.45f, 0.37f, 0.9f, 0.63f)};
    add("arrow_left", arrowLeft);
    add("arrow_right", Transformed(arrowLeft, 0, true));
    // The arrow's tip is 0.4 left of the centre. One counter-clockwise turn takes it below the
    // centre, so up needs three and down needs one.
    add("arrow_up", Transformed(arrowLeft, 3, false));
    add("arrow_down", Transformed(arrowLeft, 1, false));

    add("pedal_gas", {Bar({0.5f, 0.3f}, {0.5f, 0.78f}, 0.42f), Cut(Rect(0.36f, 0.36f, 0.64f, 0.4f)),
                      Cut(Rect(0.36f, 0.5f, 0.64f, 0.54f)), Cut(Rect(0.36f, 0.64f, 0.64f, 0.68f)),
                      Bar({0.36f, 0.06f}, {0.64f, 0.06f}, 0.08f)});
    add("pedal_brake", {Bar({0.3f, 0.52f}, {0.7f, 0.52f}, 0.5f), Cut(Rect(0.2f, 0.42f, 0.8f, 0.46f)),
                        Cut(Rect(0.2f, 0.58f, 0.8f, 0.62f)), Bar({0.34f, 0.12f}, {0.66f, 0.12f}, 0.08f)});
    // Order matters: the two cuts hollow out the body, and the last disc puts a solid spot back
    // inside the hole.
    add("nitro", {Disc({0.5f, 0.34f}, 0.27f), Poly({{0.23f, 0.38f}, {0.5f, 0.96f}, {0.77f, 0.38f}}),
                  Poly({{0.7f, 0.45f}, {0.82f, 0.72f}, {0.62f, 0.6f}}), Cut(Disc({0.5f, 0.3f}, 0.13f)),
                  Cut(Poly({{0.37f, 0.32f}, {0.5f, 0.66f}, {0.63f, 0.32f}})), Disc({0.5f, 0.27f}, 0.06f)});
    add("pause", {Bar({0.34f, 0.22f}, {0.34f, 0.78f}, 0.17f), Bar({0.66f, 0.22f}, {0.66f, 0.78f}, 0.17f)});
    add("play", {Poly({{0.28f, 0.14f}, {0.86f, 0.5f}, {0.28f, 0.86f}})});
    add("coin", {Disc(kCentre, 0.46f), Cut(Ring(kCentre, 0.375f, 0.325f)), Cut(Bar({0.5f, 0.35f}, {0.5f, 0.65f}, 0.09f))});

    std::vector<Vector2> star;
    // Ten points 36 degrees apart, alternating radius 0.48 and 0.2, starting at 90 degrees so that
    // the first tip is at the top, (0.5, 0.96).
    for (int i = 0; i < 10; ++i)
        star.push_back(OnCircle({0.5f, 0.48f}, i % 2 == 0 ? 0.48f : 0.2f, 90.0f + 36.0f * static_cast<float>(i)));
    add("star", {Poly(star)});

    // The half ring's band lies 0.14 to 0.24 from x = 0.5, so the legs at 0.26 to 0.36 and 0.64 to
    // 0.74 continue it down into the body. They rise to 0.57, just past its centre at 0.56, to
    // leave no seam.
    add("lock", {Ring({0.5f, 0.56f}, 0.24f, 0.14f, 0.0f, 180.0f), Rect(0.26f, 0.46f, 0.36f, 0.57f),
                 Rect(0.64f, 0.46f, 0.74f, 0.57f), Bar({0.28f, 0.14f}, {0.72f, 0.14f}, 0.1f),
                 Bar({0.28f, 0.44f}, {0.72f, 0.44f}, 0.1f), Rect(0.23f, 0.14f, 0.77f, 0.44f),
                 Cut(Disc({0.5f, 0.33f}, 0.065f)), Cut(Poly({{0.465f, 0.31f}, {0.535f, 0.31f}, {0.56f, 0.18f}, {0.44f, 0.18f}}))});
    add("steering_wheel", {Ring(kCentre, 0.47f, 0.36f), Disc(kCentre, 0.12f), Bar(kCentre, {0.1f, 0.55f}, 0.1f),
                           Bar(kCentre, {0.9f, 0.55f}, 0.1f), Bar(kCentre, {0.5f, 0.08f}, 0.1f)});
    add("close", {Bar({0.22f, 0.22f}, {0.78f, 0.78f}, 0.15f), Bar({0.22f, 0.78f}, {0.78f, 0.22f}, 0.15f)});
    add("check", {Bar({0.16f, 0.5f}, {0.4f, 0.24f}, 0.15f), Bar({0.4f, 0.24f}, {0.86f, 0.74f}, 0.15f)});

    {
        // An arc running clockwise, its head at the top right where it ends.
        float endDegrees = 60.0f;
        // Radius 0.32 is the middle of the ring's band, 0.26 to 0.38, so the head sits centred on
        // the stroke.
        Vector2 p = OnCircle(kCentre, 0.32f, endDegrees);
        Vector2 radial{std::cos(endDegrees * engine::Mathf::Deg2Rad), std::sin(endDegrees * engine::Mathf::Deg2Rad)};
        // The radius turned a quarter clockwise: at 60 degrees the radial is about (0.5, 0.87) and
        // the travel (0.87, -0.5), down to the right.
        Vector2 travel{radial.y, -radial.x};
        // The arc is stored counter-clockwise from 60 to 360 degrees, which leaves the gap from 0
        // to 60 for the head to point into. The head's base reaches 0.16 each way, wider than the
        // band's 0.06.
        add("retry", {Ring(kCentre, 0.38f, 0.26f, endDegrees, 360.0f),
                      Poly({p + radial * 0.16f, p + travel * 0.18f, p - radial * 0.16f})});
    }
    add("home", {Poly({{0.08f, 0.5f}, {0.5f, 0.9f}, {0.92f, 0.5f}}), Rect(0.2f, 0.1f, 0.8f, 0.54f),
                 Cut(Rect(0.42f, 0.1f, 0.58f, 0.36f))});

    std::vector<IconShape> gear = {Disc(kCentre, 0.32f)};
    // Eight teeth 45 degrees apart. They start at radius 0.2, inside the disc of 0.32, so they
    // join it, and their round ends reach 0.4 + 0.07 = 0.47.
    for (int i = 0; i < 8; ++i)
        gear.push_back(Bar(OnCircle(kCentre, 0.2f, 45.0f * static_cast<float>(i)),
                           OnCircle(kCentre, 0.4f, 45.0f * static_cast<float>(i)), 0.14f));
    // Has to come after the teeth, or a later change to their inner ends could fill the hole
    // again.
    gear.push_back(Cut(Disc(kCentre, 0.13f)));
    add("settings", gear);

    add("circle", {Disc(kCentre, 0.48f)});
    // The arc from 180 to 360 degrees is the lower half; the legs share its band, 0.5 - 0.38 =
    // 0.12 to 0.5 - 0.16 = 0.34, and the mirror of it.
    add("magnet", {Ring({0.5f, 0.52f}, 0.38f, 0.16f, 180.0f, 360.0f), Rect(0.12f, 0.52f, 0.34f, 0.9f),
                   Rect(0.66f, 0.52f, 0.88f, 0.9f), Cut(Rect(0.1f, 0.72f, 0.36f, 0.76f)),
                   Cut(Rect(0.64f, 0.72f, 0.9f, 0.76f))});
    add("clock", {Ring(kCentre, 0.47f, 0.37f), Bar(kCentre, {0.5f, 0.78f}, 0.08f), Bar(kCentre, {0.7f, 0.5f}, 0.08f),
                  Disc(kCentre, 0.07f)});
    add("gift", {Rect(0.16f, 0.08f, 0.84f, 0.56f), Rect(0.1f, 0.6f, 0.9f, 0.74f), Cut(Rect(0.46f, 0.08f, 0.54f, 0.74f)),
                 Ring({0.38f, 0.84f}, 0.11f, 0.05f), Ring({0.62f, 0.84f}, 0.11f, 0.05f)});
    // Each wheel first cuts a disc of 0.14 out of the body and then paints one of 0.1, leaving a
    // gap of 0.04 round it.
    add("car", {Poly({{0.04f, 0.3f}, {0.96f, 0.3f}, {0.96f, 0.5f}, {0.74f, 0.55f}, {0.62f, 0.74f}, {0.32f, 0.74f},
                      {0.2f, 0.55f}, {0.04f, 0.52f}}),
                Cut(Poly({{0.33f, 0.56f}, {0.47f, 0.56f}, {0.47f, 0.68f}, {0.37f, 0.68f}})),
                Cut(Poly({{0.52f, 0.56f}, {0.68f, 0.56f}, {0.6f, 0.68f}, {0.52f, 0.68f}})),
                Cut(Disc({0.27f, 0.3f}, 0.14f)), Cut(Disc({0.73f, 0.3f}, 0.14f)), Disc({0.27f, 0.3f}, 0.1f),
                Disc({0.73f, 0.3f}, 0.1f)});
    add("sound", {Poly({{0.1f, 0.38f}, {0.28f, 0.38f}, {0.5f, 0.16f}, {0.5f, 0.84f}, {0.28f, 0.62f}, {0.1f, 0.62f}}),
                  Ring({0.5f, 0.5f}, 0.22f, 0.15f, -50.0f, 50.0f), Ring({0.5f, 0.5f}, 0.37f, 0.3f, -50.0f, 50.0f)});
    add("music", {Disc({0.32f, 0.22f}, 0.13f), Disc({0.72f, 0.3f}, 0.13f), Bar({0.415f, 0.24f}, {0.415f, 0.8f}, 0.07f),
                  Bar({0.815f, 0.32f}, {0.815f, 0.88f}, 0.07f),
                  Poly({{0.38f, 0.74f}, {0.85f, 0.82f}, {0.85f, 0.93f}, {0.38f, 0.85f}})});
    add("video", {Bar({0.18f, 0.5f}, {0.56f, 0.5f}, 0.46f), Poly({{0.64f, 0.5f}, {0.94f, 0.74f}, {0.94f, 0.26f}})});
    add("cart", {Poly({{0.16f, 0.74f}, {0.88f, 0.74f}, {0.78f, 0.38f}, {0.26f, 0.38f}}),
                 Bar({0.04f, 0.84f}, {0.16f, 0.74f}, 0.07f), Bar({0.26f, 0.38f}, {0.3f, 0.3f}, 0.07f),
                 Bar({0.3f, 0.3f}, {0.8f, 0.3f}, 0.07f), Disc({0.34f, 0.16f}, 0.08f), Disc({0.74f, 0.16f}, 0.08f)});
    return icons;
}

// Counts the edges crossed by a ray going right from p; an odd number means inside, so concave
// outlines such as the star work. Needs a non-empty polygon, because size() - 1 would wrap;
// InShape asks for at least 3 points.
bool InPolygon(const std::vector<Vector2>& poly, Vector2 p) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vector2& a = poly[i];
        const Vector2& b = poly[j];
        // Comparing with > at both ends counts a corner shared by two edges once, and it skips
        // level edges, so b.y - a.y is not zero in the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

bool InShape(const IconShape& s, Vector2 p) {
    if (p.x < s.lo.x || p.y < s.lo.y || p.x > s.hi.x || p.y > s.hi.y) return false;
    switch (s.kind) {
        case Kind::Polygon: return s.points.size() >= 3 && InPolygon(s.points, p);
        case Kind::Disc: return Vector2::Distance(p, s.centre) <= s.radius;
        case Kind::Ring: {
            float d = Vector2::Distance(p, s.centre);
            if (d > s.radius || d < s.inner) return false;
            if (s.fromDegrees == s.toDegrees) return true;
            float angle = std::atan2(p.y - s.centre.y, p.x - s.centre.x) * engine::Mathf::Rad2Deg;
            // The arc's length brought into 0 to 360, also when it crosses zero: -50 to 50 gives
            // 100.
            float span = std::fmod(std::fmod(s.toDegrees - s.fromDegrees, 360.0f) + 360.0f, 360.0f);
            // Ends a full circle apart, such as 0 and 360, wrap to 0 and would otherwise leave
            // almost nothing.
            if (span == 0.0f) span = 360.0f;
            // How far the point lies counter-clockwise from the start. For the arc 60 to 360, span
            // 300, a point at -90 gives 210 and is in, while one at 30 gives 330 and is out.
            float along = std::fmod(std::fmod(angle - s.fromDegrees, 360.0f) + 360.0f, 360.0f);
            return along <= span;
        }
        case Kind::Bar: {
            Vector2 ab = s.b - s.a;
            float len2 = Vector2::Dot(ab, ab);
            // The nearest point of the segment, held between its ends. A bar of no length keeps t
            // at 0 and acts as a disc round a.
            float t = len2 > 0.0f ? engine::Mathf::Clamp01(Vector2::Dot(p - s.a, ab) / len2) : 0.0f;
            return Vector2::Distance(p, s.a + ab * t) <= s.width * 0.5f;
        }
    }
    return false;
}

}  // namespace

void IconShape::ComputeBounds() {
    switch (kind) {
        case Kind::Polygon:
            // Leaves lo and hi as they were, which is harmless because InShape finds nothing in a
            // polygon of fewer than 3 points.
            if (points.empty()) return;
            lo = hi = points.front();
            for (const Vector2& p : points) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
            break;
        case Kind::Disc:
        case Kind::Ring:
            // An arc gets the box of its whole circle: looser than needed, but it cuts nothing
            // off.
            lo = {centre.x - radius, centre.y - radius};
            hi = {centre.x + radius, centre.y + radius};
            break;
        case Kind::Bar: {
            float r = width * 0.5f;
            lo = {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r};
            hi = {std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
            break;
        }
    }
}

bool Icon::Covers(Vector2 p) const {
    bool covered = false;
    // The last shape that contains the point decides, so the loop cannot stop at the first hit.
    for (const IconShape& s : shapes)
        if (InShape(s, p)) covered = !s.cut;
    return covered;
}

const std::vector<Icon>& BuiltInIcons() {
    // Built on the first call and not changed afterwards, so the pointers FindIcon returns stay
    // valid while the program runs.
    static const std::vector<Icon> icons = MakeIcons();
    return icons;
}

const Icon* FindIcon(std::string_view name) {
    for (const Icon& icon : BuiltInIcons())
        if (icon.name == name) return &icon;
    return nullptr;
}

IconAtlas BuildIconAtlas(int cell) {
    const auto& icons = BuiltInIcons();
    IconAtlas atlas;
    // The margins take 4 pixels of the cell, so a minimum of 8 leaves at least 4 for the picture
    // and keeps 1 / inner finite.
    cell = std::max(cell, 8);
    // The nearest to a square grid: 27 icons give 6 columns, then (27 + 5) / 6 = 5 rows, so cells
    // of 64 make 384 x 320.
    int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(icons.size()))));
    int rows = (static_cast<int>(icons.size()) + columns - 1) / columns;
    atlas.cell = cell;
    atlas.width = columns * cell;
    atlas.height = rows * cell;
    // Starting from 0 leaves the margins and the unused cells at the end transparent; only the
    // inner squares are written below.
    atlas.alpha.assign(static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height), 0);
    // A margin round each cell keeps filtering from bleeding a neighbour in.
    const int pad = 2;
    const int inner = cell - 2 * pad;
    // Inside or outside at the pixel's centre and corners decides most pixels; only those an
    // edge runs through are sampled finely.
    constexpr int kSamples = 4;
    const float px = 1.0f / static_cast<float>(inner);
    for (size_t i = 0; i < icons.size(); ++i) {
        const Icon& icon = icons[i];
        int cx = static_cast<int>(i) % columns, cy = static_cast<int>(i) / columns;
        int x0 = cx * cell + pad, y0 = cy * cell + pad;
        // Pixel corners are shared by four pixels: each is tested once.
        std::vector<uint8_t> corner(static_cast<size_t>((inner + 1) * (inner + 1)));
        // One more corner than pixels each way, hence <= inner: an inner size of 60 takes 61 x 61
        // tests instead of four for each pixel.
        for (int y = 0; y <= inner; ++y)
            for (int x = 0; x <= inner; ++x)
                corner[static_cast<size_t>(y * (inner + 1) + x)] =
                    icon.Covers({static_cast<float>(x) * px, static_cast<float>(y) * px}) ? 1 : 0;
        auto at = [&](int x, int y) { return corner[static_cast<size_t>(y * (inner + 1) + x)] != 0; };
        for (int y = 0; y < inner; ++y)
            for (int x = 0; x < inner; ++x) {
                // Pixel row 0 samples y = 0, the icon's bottom edge, so the rows are stored from
                // the bottom up.
                float fx = static_cast<float>(x) * px, fy = static_cast<float>(y) * px;
                bool centre = icon.Covers({fx + 0.5f * px, fy + 0.5f * px});
                bool uniform = at(x, y) == centre && at(x + 1, y) == centre && at(x, y + 1) == centre &&
                               at(x + 1, y + 1) == centre;
                uint8_t value = centre ? 255 : 0;
                if (!uniform) {
                    int hits = 0;
                    for (int sy = 0; sy < kSamples; ++sy)
                        for (int sx = 0; sx < kSamples; ++sx)
                            if (icon.Covers({fx + (static_cast<float>(sx) + 0.5f) * px / kSamples,
                                             fy + (static_cast<float>(sy) + 0.5f) * px / kSamples}))
                                ++hits;
                    // Adding half of the 16 samples rounds to nearest: 8 hits give (2040 + 8) / 16
                    // = 128, and 16 give exactly 255.
                    value = static_cast<uint8_t>((hits * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
                }
                atlas.alpha[static_cast<size_t>(y0 + y) * static_cast<size_t>(atlas.width) + static_cast<size_t>(x0 + x)] = value;
            }
        float w = static_cast<float>(atlas.width), h = static_cast<float>(atlas.height);
        // The rectangle leaves out the margin, and its first v is the icon's bottom. In a 384-wide
        // atlas of 64-pixel cells the first icon spans u from 2 / 384 to 62 / 384.
        atlas.uv[icons[i].name] = UvRect{static_cast<float>(x0) / w, static_cast<float>(y0) / h,
                                               static_cast<float>(x0 + inner) / w, static_cast<float>(y0 + inner) / h};
    }
    return atlas;
}

}  // namespace render
