/*
 * Emits and moves particles for one emitter node, whose settings come from a plist dictionary,
 * from setters and named properties, or from a built-in preset. Each update first emits as many
 * new particles as the elapsed time allows, then ages, moves and recolours the living ones and
 * drops the expired. addParticle rolls the random start values once and turns start and end values
 * into per-second deltas, so the update loop only has to add them up. The settings are base values
 * with a variance, and most of them matter only at the moment a particle is born.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/MissingResource.h"
#include "engine/Plist.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
float rad(float deg) {
    return deg * kPi / 180.0f;
}
// NaN passes through unchanged, since both comparisons are false for it.
float clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
}  // namespace

ParticleSystem::ParticleSystem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

ParticleSystem* ParticleSystem::create() {
    auto* p = new ParticleSystem();
    p->init();
    p->autorelease();
    return p;
}

// Sets the particle limit and nothing else: the emission rate is still 0, so nothing appears until
// a rate and a life are set.
ParticleSystem* ParticleSystem::createWithTotalParticles(int total) {
    ParticleSystem* p = create();
    p->setTotalParticles(total);
    return p;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (full.empty()) {
        reportMissingResource("file", plistFile);
        return nullptr;
    }
    PlistValue dict = plist::parseFile(full);
    // A dictionary without maxParticles is taken as some other kind of plist and gives null,
    // before an object is made.
    if (!dict.isDict() || !dict.has("maxParticles")) return nullptr;
    auto* p = new ParticleSystem();
    p->init();
    p->autorelease();
    p->file_ = full;
    // The folder keeps its trailing slash so that a texture name can be appended: "fx/fire.plist"
    // gives "fx/". Without a slash rfind returns npos, npos + 1 wraps to 0 and the folder is
    // empty.
    p->initWithDictionary(dict, full.substr(0, full.rfind('/') + 1));
    return p;
}

// Copies the particle file's keys into the members. The total and the life must be read before the
// emission rate, which may be derived from them.
bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& dir) {
    auto f = [&](const char* key) { return d[key].asFloat(); };
    setTotalParticles(d["maxParticles"].asInt());
    angle_ = f("angle");
    angleVar_ = f("angleVariance");
    // A file without a duration emits until it is stopped.
    duration_ = d.has("duration") ? f("duration") : kDurationInfinity;
    blendAdditive_ = d["blendFuncDestination"].asInt() == 1;
    startColor_ =
        Color4F(f("startColorRed"), f("startColorGreen"), f("startColorBlue"), f("startColorAlpha"));
    startColorVar_ = Color4F(f("startColorVarianceRed"), f("startColorVarianceGreen"),
                             f("startColorVarianceBlue"), f("startColorVarianceAlpha"));
    endColor_ =
        Color4F(f("finishColorRed"), f("finishColorGreen"), f("finishColorBlue"), f("finishColorAlpha"));
    endColorVar_ = Color4F(f("finishColorVarianceRed"), f("finishColorVarianceGreen"),
                           f("finishColorVarianceBlue"), f("finishColorVarianceAlpha"));
    startSize_ = f("startParticleSize");
    startSizeVar_ = f("startParticleSizeVariance");
    endSize_ = f("finishParticleSize");
    endSizeVar_ = f("finishParticleSizeVariance");
    sourcePosition_ = Vec2(f("sourcePositionx"), f("sourcePositiony"));
    posVar_ = Vec2(f("sourcePositionVariancex"), f("sourcePositionVariancey"));
    startSpin_ = f("rotationStart");
    startSpinVar_ = f("rotationStartVariance");
    endSpin_ = f("rotationEnd");
    endSpinVar_ = f("rotationEndVariance");
    // Only the value 1 selects radius mode; other values fall back to gravity mode.
    mode_ = d["emitterType"].asInt() == 1 ? Mode::RADIUS : Mode::GRAVITY;
    gravity_ = Vec2(f("gravityx"), f("gravityy"));
    speed_ = f("speed");
    speedVar_ = f("speedVariance");
    radialAccel_ = f("radialAcceleration");
    radialAccelVar_ = f("radialAccelVariance");
    tangentialAccel_ = f("tangentialAcceleration");
    tangentialAccelVar_ = f("tangentialAccelVariance");
    rotationIsDir_ = d["rotationIsDir"].asBool();
    // The file's maximum radius is the start and its minimum the end, so particles normally travel
    // inwards.
    startRadius_ = f("maxRadius");
    startRadiusVar_ = f("maxRadiusVariance");
    endRadius_ = f("minRadius");
    endRadiusVar_ = f("minRadiusVariance");
    rotatePerSecond_ = f("rotatePerSecond");
    rotatePerSecondVar_ = f("rotatePerSecondVariance");
    life_ = f("particleLifespan");
    lifeVar_ = f("particleLifespanVariance");
    // Without a rate in the file, total / life keeps the population near the total: 250 particles
    // living 5 seconds give 50 per second. A life of 0 or less gives rate 0, which turns emission
    // off.
    if (d.has("emissionRate"))
        emissionRate_ = f("emissionRate");
    else
        emissionRate_ = life_ > 0 ? static_cast<float>(totalParticles_) / life_ : 0;
    std::string tex = d["textureFileName"].asString();
    if (!tex.empty()) {
        // next to the particle file first, else on the search paths
        std::string beside = FileUtils::isAbsolutePath(tex) ? tex : dir + tex;
        // An absolute path is used as it stands, without checking that the file exists. A relative
        // name missing from the particle file's folder is handed over bare.
        bool besideFound = FileUtils::isAbsolutePath(tex) || FileUtils::getInstance()->isFileExist(beside);
        texture_ = TextureCache::getInstance()->addImage(besideFound ? beside : tex);
    }
    return true;
}

// Maps property names to float members, so that setProperty and getProperty share one list. The
// table is built on the first call and shared by all systems; "emitRate" and "emissionRate" reach
// the same member. A new float property needs just an entry here, while other types need their own
// branch, as totalParticles has.
const std::map<std::string, float ParticleSystem::*>& ParticleSystem::propertyTable() {
    static const std::map<std::string, float ParticleSystem::*> table = {
        {"emitRate", &ParticleSystem::emissionRate_},
        {"emissionRate", &ParticleSystem::emissionRate_},
        {"duration", &ParticleSystem::duration_},
        {"life", &ParticleSystem::life_},
        {"lifeVar", &ParticleSystem::lifeVar_},
        {"startSize", &ParticleSystem::startSize_},
        {"startSizeVar", &ParticleSystem::startSizeVar_},
        {"endSize", &ParticleSystem::endSize_},
        {"endSizeVar", &ParticleSystem::endSizeVar_},
        {"startSpin", &ParticleSystem::startSpin_},
        {"startSpinVar", &ParticleSystem::startSpinVar_},
        {"endSpin", &ParticleSystem::endSpin_},
        {"endSpinVar", &ParticleSystem::endSpinVar_},
        {"angle", &ParticleSystem::angle_},
        {"angleVar", &ParticleSystem::angleVar_},
        {"speed", &ParticleSystem::speed_},
        {"speedVar", &ParticleSystem::speedVar_},
        {"tangentialAccel", &ParticleSystem::tangentialAccel_},
        {"tangentialAccelVar", &ParticleSystem::tangentialAccelVar_},
        {"radialAccel", &ParticleSystem::radialAccel_},
        {"radialAccelVar", &ParticleSystem::radialAccelVar_},
        {"startRadius", &ParticleSystem::startRadius_},
        {"startRadiusVar", &ParticleSystem::startRadiusVar_},
        {"endRadius", &ParticleSystem::endRadius_},
        {"endRadiusVar", &ParticleSystem::endRadiusVar_},
        {"rotatePerSecond", &ParticleSystem::rotatePerSecond_},
        {"rotatePerSecondVar", &ParticleSystem::rotatePerSecondVar_},
    };
    return table;
}

bool ParticleSystem::setProperty(const std::string& name, float v) {
    if (name == "totalParticles") {
        float t = std::trunc(v);
        // The negated test also sends NaN to 0. As a float the limit rounds up to 2147483648, so a
        // value that reaches it is replaced before the cast, which would be undefined for it. 12.9
        // becomes 12.
        setTotalParticles(!(t > 0) ? 0 : t >= 2147483647.0f ? 2147483647 : static_cast<int>(t));
        return true;
    }
    auto it = propertyTable().find(name);
    if (it == propertyTable().end()) return false;
    // Float properties are stored as given, with no range check.
    this->*(it->second) = v;
    return true;
}

float ParticleSystem::getProperty(const std::string& name) const {
    // Totals above 16777216 may come back rounded, because a float cannot hold every larger
    // integer.
    if (name == "totalParticles") return static_cast<float>(totalParticles_);
    auto it = propertyTable().find(name);
    return it == propertyTable().end() ? 0.0f : this->*(it->second);
}

// ---------------------------------------------------------------- simulation

float ParticleSystem::random11() {
    // The range is -1 up to but not including 1, so a variance is the largest deviation to either
    // side: life 3 with variance 0.25 gives 2.75 to 3.25.
    return std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng_);
}

// Ends emission only: living particles stay and update carries them to the end of their life. The
// elapsed time is set to the duration, which is -1 for an endless system.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// Starts over at once, dropping the living particles. The random generator is not seeded again, so
// a second run differs from the first.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// Updates are scheduled here and unscheduled in onExit, so the simulation runs while the node is
// entered and keeps its particles and counters in between.
void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Appends one particle with its values rolled from the current settings. Each random11 call
// advances the shared generator, so adding, dropping or reordering calls changes every later
// particle of the system. The caller checks the limit; this method does not.
void ParticleSystem::addParticle() {
    Particle p;
    // A life rolled below 0 becomes 0, and such a particle is dropped later in the same update.
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * random11());
    p.pos = Vec2(sourcePosition_.x + posVar_.x * random11(), sourcePosition_.y + posVar_.y * random11());
    // Records where the node stood at birth; the simulation itself does not use it.
    p.startPos = position_;
    Color4F start(clamp01(startColor_.r + startColorVar_.r * random11()),
                  clamp01(startColor_.g + startColorVar_.g * random11()),
                  clamp01(startColor_.b + startColorVar_.b * random11()),
                  clamp01(startColor_.a + startColorVar_.a * random11()));
    Color4F end(clamp01(endColor_.r + endColorVar_.r * random11()),
                clamp01(endColor_.g + endColorVar_.g * random11()),
                clamp01(endColor_.b + endColorVar_.b * random11()),
                clamp01(endColor_.a + endColorVar_.a * random11()));
    // The deltas below divide by the lifetime, so a lifetime of 0 is replaced by 1 to avoid
    // dividing by zero.
    float ttl = p.timeToLive > 0 ? p.timeToLive : 1;
    p.color = start;
    // Change per second that reaches the end colour when the life runs out: red from 1 to 0 over 4
    // seconds gives -0.25.
    p.deltaColor = Color4F((end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                           (end.a - start.a) / ttl);
    p.size = std::max(0.0f, startSize_ + startSizeVar_ * random11());
    // With the marker value the delta stays 0 and the size is constant. Otherwise size 10 ending
    // at 4 after 2 seconds gives -3 per second.
    if (endSize_ != kStartSizeEqualToEndSize)
        p.deltaSize = (std::max(0.0f, endSize_ + endSizeVar_ * random11()) - p.size) / ttl;
    float startSpin = startSpin_ + startSpinVar_ * random11();
    float endSpin = endSpin_ + endSpinVar_ * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / ttl;
    float a = rad(angle_ + angleVar_ * random11());
    if (mode_ == Mode::GRAVITY) {
        float s = speed_ + speedVar_ * random11();
        p.dir = Vec2(std::cos(a) * s, std::sin(a) * s);
        p.radialAccel = radialAccel_ + radialAccelVar_ * random11();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * random11();
        // Replaces the rolled start rotation by the direction of flight, negated: flying straight
        // up gives -90. This happens once at birth, and the spin delta still applies afterwards.
        if (rotationIsDir_) p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180.0f / kPi;
    } else {
        float startR = startRadius_ + startRadiusVar_ * random11();
        // With the marker value the end takes this particle's own rolled start radius, so the
        // delta is exactly 0 and it keeps its circle.
        float endR =
            endRadius_ == kStartRadiusEqualToEndRadius ? startR : endRadius_ + endRadiusVar_ * random11();
        p.radius = startR;
        p.deltaRadius = (endR - startR) / ttl;
        p.angle = a;
        // Despite the field's name the stored value is in radians per second, because update adds
        // it directly to an angle in radians.
        p.degreesPerSecond = rad(rotatePerSecond_ + rotatePerSecondVar_ * random11());
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Holds a reference for the whole call, since removal from the parent at the end may release
    // the last other one.
    RefPtr<ParticleSystem> keep(this);
    // The total may be set far higher than what is simulated; the smaller of the two limits
    // applies.
    int cap = std::min(totalParticles_, kMaxSimulatedParticles);
    if (active_ && emissionRate_ > 0) {
        float rate = 1.0f / emissionRate_;
        // Time is not saved up while the system is full, otherwise a burst would follow as soon as
        // particles expire.
        if (static_cast<int>(particles_.size()) < cap) emitCounter_ += dt;
        // Worked out in double because a long step or a high rate can give a count beyond the int
        // range; it is cut to the free room before the cast. An infinite emission rate makes the
        // interval 0, and the test then avoids the division.
        double want = rate > 0 ? std::floor(emitCounter_ / rate) : 0;
        int room = cap - static_cast<int>(particles_.size());
        // The room is negative when the total was lowered below the living count. n then takes
        // that negative value, the loop adds nothing and the counter is cleared.
        int n = want > room ? room : want > 0 ? static_cast<int>(want) : 0;
        for (int i = 0; i < n; ++i) addParticle();
        // The unused part of an interval carries over: at 10 per second a step of 0.25 emits 2 and
        // keeps about 0.05. Filling the room clears the counter instead.
        emitCounter_ = n == room ? 0 : static_cast<float>(emitCounter_ - n * rate);
        elapsed_ += dt;
        // The comparison is strict and follows the emission: with duration 1 and steps of 0.5 the
        // system still emits in the third step, then stops.
        if (duration_ != kDurationInfinity && duration_ < elapsed_) stopSystem();
    }
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but does not keep
            // their order. The index stays put because the moved particle has not been stepped
            // yet.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (mode_ == Mode::GRAVITY) {
            // Unit vector from the origin of the particle space to the particle. At the origin
            // itself it stays zero, which avoids dividing by 0, and only gravity acts there.
            Vec2 radial;
            float len = p.pos.length();
            if (len > 0) radial = p.pos / len;
            // The radial direction turned a quarter counterclockwise: (1, 0) becomes (0, 1). A
            // negative radial acceleration pulls towards the origin, a negative tangential one
            // turns clockwise.
            Vec2 tangential(-radial.y, radial.x);
            Vec2 acc = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
            // The velocity changes first and the position uses the new velocity, so swapping these
            // two lines alters the path.
            p.dir += acc * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position is rebuilt from angle and radius, so the source position rolled at
            // birth has no effect in this mode. Both axes are negated: angle 0 with radius 10 lies
            // at (-10, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        // Clamped at 0 so that rounding or a shrinking delta cannot make the size negative.
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Removal waits until emission has stopped and the last particle is gone. Without a parent
    // there is nothing to be removed from, so the system just stays.
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && parent_) {
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

// ---------------------------------------------------------------- presets

namespace {
// Fixed values for one built-in system. The presets fill it by position, so the order of the
// fields must match the value lists below. A negative posVar.x stands for half the window width.
struct Preset {
    int total;
    float duration, life, lifeVar, angle, angleVar, speed, speedVar, radial, tangential;
    Vec2 gravity, posVar;
    float startSize, startSizeVar;
    Color4F start, startVar, end, endVar;
    bool additive;
    float emission;  // 0: total / life
    bool top;        // placed at the top of the window, else its centre
};

// Writes a preset through the public setters, always in gravity mode. A total of 0 or less means
// the preset's own total. Fields the preset lacks, such as spin and texture, keep their defaults.
void apply(ParticleSystem* p, const Preset& s, int total) {
    Size win = Director::getInstance()->getWinSize();
    p->setTotalParticles(total > 0 ? total : s.total);
    p->setDuration(s.duration);
    p->setEmitterMode(ParticleSystem::Mode::GRAVITY);
    p->setGravity(s.gravity);
    p->setSpeed(s.speed);
    p->setSpeedVar(s.speedVar);
    p->setRadialAccel(s.radial);
    p->setTangentialAccel(s.tangential);
    p->setAngle(s.angle);
    p->setAngleVar(s.angleVar);
    p->setPosVar(Vec2(s.posVar.x < 0 ? win.width / 2 : s.posVar.x, s.posVar.y));
    p->setLife(s.life);
    p->setLifeVar(s.lifeVar);
    p->setStartSize(s.startSize);
    p->setStartSizeVar(s.startSizeVar);
    // Preset particles keep the size they were born with.
    p->setEndSize(ParticleSystem::kStartSizeEqualToEndSize);
    p->setStartColor(s.start);
    p->setStartColorVar(s.startVar);
    p->setEndColor(s.end);
    p->setEndColorVar(s.endVar);
    p->setBlendAdditive(s.additive);
    // A preset's own rate wins, so for snow and rain the total only limits the count. Otherwise
    // the total is spread over the duration, or over the life if endless: the explosion gives 700
    // / 0.1 = 7000 per second, the fire 250 / 3, about 83. It reads the total back from the
    // system, so that must be set first.
    float rate = s.emission;
    if (rate <= 0) {
        float span = s.duration > 0 ? s.duration : s.life;
        rate = span > 0 ? static_cast<float>(p->getTotalParticles()) / span : 0;
    }
    p->setEmissionRate(rate);
    // Ten units above the upper edge, so falling particles start out of view.
    p->setPosition(Vec2(win.width / 2, s.top ? win.height + 10 : win.height / 2));
}

const Color4F kNone(0, 0, 0, 0);
const Color4F kBlack(0, 0, 0, 1);
const Color4F kGrey(0.5f, 0.5f, 0.5f, 1);
const Color4F kGreyVar(0.5f, 0.5f, 0.5f, 0.5f);
}  // namespace

// Defines the factories and configure for one preset class. The value list is taken as variadic
// arguments because braces do not protect its commas from the preprocessor. The static preset is
// built when the class is first configured. A plain create passes 0 and so gets the preset's
// total.
#define ENGINE_PRESET_IMPL(Name, ...)                 \
    Name* Name::create() {                            \
        return createWithTotalParticles(0);           \
    }                                                 \
    Name* Name::createWithTotalParticles(int total) { \
        auto* p = new Name();                         \
        p->init();                                    \
        p->configure(total);                          \
        p->autorelease();                             \
        return p;                                     \
    }                                                 \
    void Name::configure(int total) {                 \
        static const Preset preset = __VA_ARGS__;     \
        apply(this, preset, total);                   \
    }

// total, duration, life, lifeVar, angle, angleVar, speed, speedVar, radial, tangential, gravity, posVar,
// startSize, startSizeVar, start, startVar, end, endVar, additive, emission, top
ENGINE_PRESET_IMPL(ParticleFire, {250,        -1,           3,     0.25f, 90,
                                  10,         60,           20,    0,     0,
                                  Vec2(0, 0), Vec2(40, 20), 54,    10,    Color4F(0.76f, 0.25f, 0.12f, 1),
                                  kNone,      kBlack,       kNone, true,  0,
                                  false})
ENGINE_PRESET_IMPL(ParticleFireworks, {1500,
                                       -1,
                                       3.5f,
                                       1,
                                       90,
                                       20,
                                       180,
                                       50,
                                       0,
                                       0,
                                       Vec2(0, -90),
                                       Vec2(0, 0),
                                       8,
                                       2,
                                       kGrey,
                                       Color4F(0.5f, 0.5f, 0.5f, 0.1f),
                                       Color4F(0.1f, 0.1f, 0.1f, 0.2f),
                                       Color4F(0.1f, 0.1f, 0.1f, 0.2f),
                                       false,
                                       0,
                                       false})
ENGINE_PRESET_IMPL(ParticleSun, {350,        -1,         1,     0.5f, 90,
                                 360,        20,         5,     0,    0,
                                 Vec2(0, 0), Vec2(0, 0), 30,    10,   Color4F(0.76f, 0.25f, 0.12f, 1),
                                 kNone,      kBlack,     kNone, true, 0,
                                 false})
ENGINE_PRESET_IMPL(ParticleGalaxy, {200,        -1,         4,     1,    90,
                                    360,        60,         10,    -80,  80,
                                    Vec2(0, 0), Vec2(0, 0), 37,    10,   Color4F(0.12f, 0.25f, 0.76f, 1),
                                    kNone,      kBlack,     kNone, true, 0,
                                    false})
ENGINE_PRESET_IMPL(ParticleFlower,
                   {250,        -1, 4,  1,     90,       360,    80,    10,   -60, 15,   Vec2(0, 0),
                    Vec2(0, 0), 30, 10, kGrey, kGreyVar, kBlack, kNone, true, 0,   false})
ENGINE_PRESET_IMPL(ParticleMeteor, {150,
                                    -1,
                                    2,
                                    1,
                                    90,
                                    360,
                                    15,
                                    5,
                                    0,
                                    0,
                                    Vec2(-200, 200),
                                    Vec2(0, 0),
                                    60,
                                    10,
                                    Color4F(0.2f, 0.4f, 0.7f, 1),
                                    Color4F(0, 0, 0.2f, 0.1f),
                                    kBlack,
                                    kNone,
                                    true,
                                    0,
                                    false})
ENGINE_PRESET_IMPL(ParticleSpiral,
                   {500,        -1, 12, 0,     90,       0,     150,      0,     -380, 45,   Vec2(0, 0),
                    Vec2(0, 0), 20, 0,  kGrey, kGreyVar, kGrey, kGreyVar, false, 0,    false})
ENGINE_PRESET_IMPL(ParticleExplosion, {700,
                                       0.1f,
                                       5,
                                       2,
                                       90,
                                       360,
                                       70,
                                       40,
                                       0,
                                       0,
                                       Vec2(0, 0),
                                       Vec2(0, 0),
                                       15,
                                       10,
                                       Color4F(0.7f, 0.1f, 0.2f, 1),
                                       Color4F(0.5f, 0.5f, 0.5f, 0),
                                       Color4F(0.5f, 0.5f, 0.5f, 0),
                                       Color4F(0.5f, 0.5f, 0.5f, 0),
                                       false,
                                       0,
                                       false})
ENGINE_PRESET_IMPL(ParticleSmoke, {200,
                                   -1,
                                   4,
                                   1,
                                   90,
                                   5,
                                   25,
                                   10,
                                   0,
                                   0,
                                   Vec2(0, 0),
                                   Vec2(-1, 0),
                                   60,
                                   10,
                                   Color4F(0.8f, 0.8f, 0.8f, 1),
                                   Color4F(0.02f, 0.02f, 0.02f, 0),
                                   kBlack,
                                   kNone,
                                   false,
                                   0,
                                   false})
ENGINE_PRESET_IMPL(ParticleSnow, {700,
                                  -1,
                                  45,
                                  15,
                                  -90,
                                  5,
                                  5,
                                  1,
                                  0,
                                  0,
                                  Vec2(0, -1),
                                  Vec2(-1, 0),
                                  10,
                                  5,
                                  Color4F(1, 1, 1, 1),
                                  kNone,
                                  Color4F(1, 1, 1, 0),
                                  kNone,
                                  false,
                                  10,
                                  true})
ENGINE_PRESET_IMPL(ParticleRain, {1000,
                                  -1,
                                  4.5f,
                                  0,
                                  -90,
                                  5,
                                  130,
                                  30,
                                  0,
                                  0,
                                  Vec2(10, -10),
                                  Vec2(-1, 0),
                                  4,
                                  2,
                                  Color4F(0.7f, 0.8f, 1, 1),
                                  kNone,
                                  Color4F(0.7f, 0.8f, 1, 0.5f),
                                  kNone,
                                  false,
                                  20,
                                  true})
#undef ENGINE_PRESET_IMPL

}  // namespace engine
