/*
 * Compares a fighter's life with the value last shown, five times a second, and redraws or hides
 * the bar to match; after each frame the bar is put back above its parent body, unrotated.
 * PlayerHp must be set before onCreate, which derives the bar's scale from it.
 */
#include "game/combat/HpBarre.h"

#include "engine/core/SceneObject.h"
#include "game/combat/UnitLife.h"

namespace game {

void HpBarre::describe(engine::FieldTable<HpBarre>& t) {
    using R = engine::FieldRange;
    namespace L = engine::fieldLimits;
    t.field("Hp", &HpBarre::Hp)
        .field("HpMax", &HpBarre::HpMax)
        .field("ratioHP", &HpBarre::ratioHP)
        .field("PlayerHp", &HpBarre::PlayerHp, "the fighter's life")
        .field("LineHp", &HpBarre::LineHp)
        .field("reapar", &HpBarre::reapar, R::count(L::kSteps))
        .field("joueur", &HpBarre::joueur);
}

void HpBarre::onCreate() {
    hang_ = object().transform().localPosition();
    reapar = 5;
    HpMax = PlayerHp ? PlayerHp->MaxHp : 0;
    ratioHP = HpMax / 3;
    invokeRepeating("HpState", kPeriod, kPeriod, [this] { HpState(); });
}

void HpBarre::keepLevel() {
    const engine::SceneObject* body = object().parent();
    if (!body)
        return;
    // Scaled with the body, so that a grown fighter's bar still clears its head.
    const engine::Vec3 scale = body->transform().lossyScale();
    engine::Transform& t = object().transform();
    t.setPosition(body->transform().position() +
                  engine::Vec3{hang_.x * scale.x, hang_.y * scale.y, hang_.z});
    t.setRotation(0);
}

void HpBarre::onAfterFrame() {
    keepLevel();
}

void HpBarre::HpState() {
    if (!PlayerHp || !LineHp)
        return;
    const float life = PlayerHp->MaxHp;
    if (reapar > 0)
        reapar -= 1;
    engine::SceneObject& bar = LineHp->object();
    if (Hp == life && reapar <= 0) {
        bar.setActive(false);
        return;
    }
    bar.setActive(true);
    if (&bar == &object())
        keepLevel();
    Hp = life;
    if (LineHp->points.size() < 2)
        LineHp->points.resize(2);
    // A bar made for no life at all shows empty rather than dividing by zero.
    const float length = ratioHP != 0 ? life / ratioHP : 0;
    // With 90 life at creation ratioHP is 30, so 60 life gives a length of 2 and an end at x =
    // 0.5; full life ends at 1.5.
    LineHp->points[1] = {length - 1.5f, 0, 0};
    LineHp->setEnabled(Hp >= 0);
    // The count restarts only once it has run out: 25 checks last about 5 seconds, and a change in
    // between redraws the bar without extending them.
    if (reapar <= 0)
        reapar = kShownChecks;
}

} // namespace game
