#include "engine/render/WorldPose.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

void turnOf(float degrees, float& c, float& s) {
    // The last two angles asked: the parts of one body ask their parent's turn and their own
    // in turn, so one slot keeps the parent's while the other follows the parts. NaN never
    // equals itself, so it is worked out (to NaN) every time.
    struct Turn {
        float degrees, c, s;
    };
    thread_local Turn last[2] = {{0, 1, 0}, {0, 1, 0}};
    thread_local int older = 0;
    for (const Turn& t : last)
        if (degrees == t.degrees) {
            c = t.c, s = t.s;
            return;
        }
    float r = degrees * kDegToRad;
    Turn& t = last[older];
    t = {degrees, std::cos(r), std::sin(r)};
    older ^= 1;
    c = t.c, s = t.s;
}

Vec2 turned(Vec2 v, float degrees) {
    if (degrees == 0)
        return v;
    float c, s;
    turnOf(degrees, c, s);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

WorldPose WorldPose::of(const Transform& t) {
    Vec3 ls = t.localScale();
    WorldPose w{t.localPosition().xy(), t.localRotation(), {ls.x, ls.y}};
    for (const SceneObject* a = t.object().parent(); a; a = a->parent()) {
        const Transform& at = a->transform();
        Vec3 s = at.localScale();
        float r = at.localRotation();
        w.position = turned({w.position.x * s.x, w.position.y * s.y}, r) + at.localPosition().xy();
        w.rotation += r;
        w.scale = {w.scale.x * s.x, w.scale.y * s.y};
    }
    return w;
}

Vec2 worldPoint(const Transform& t, Vec3 local) {
    Vec2 p = local.xy();
    for (const SceneObject* o = &t.object(); o; o = o->parent()) {
        const Transform& ot = o->transform();
        Vec3 s = ot.localScale();
        p = turned({p.x * s.x, p.y * s.y}, ot.localRotation()) + ot.localPosition().xy();
    }
    return p;
}

ParentMap ParentMap::then(const Transform& t) const {
    const Vec3 s = t.localScale(), p = t.localPosition();
    const float r = t.localRotation();
    float c = 1, sn = 0;
    if (r != 0)
        turnOf(r, c, sn);
    // The columns of the turn, scaled, carried through this map.
    const float ax = c * s.x, ay = sn * s.x, bx = -sn * s.y, by = c * s.y;
    ParentMap m;
    m.xx = xx * ax + xy * ay, m.xy = xx * bx + xy * by;
    m.yx = yx * ax + yy * ay, m.yy = yx * bx + yy * by;
    m.offset = apply(p.xy());
    m.scale = {scale.x * s.x, scale.y * s.y};
    // A turn keeps lengths and a scale stretches by its larger axis at most; summed sizes of
    // x and y can come out up to the root of two larger through a turn.
    m.stretch = stretch * std::max(std::fabs(s.x), std::fabs(s.y));
    m.magnitude = magnitude + 1.5f * stretch * (std::fabs(p.x) + std::fabs(p.y));
    return m;
}

} // namespace engine
