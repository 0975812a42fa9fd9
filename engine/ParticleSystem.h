// Particle systems: every emitter property, a simulation stepped by the frame loop, the built-in
// presets and particle files (plist).
#pragma once

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Texture2D.h"

namespace engine {

// An emitter node that owns its settings and its living particles. Setters change what later
// particles are born with; living ones keep the values rolled for them, except that gravity and
// the mode are read on every step. Instances come from the static factories, since the constructor
// is protected.
class ParticleSystem : public Node {
  public:
    // In gravity mode a particle has a velocity changed by accelerations; in radius mode it
    // circles the origin at a changing distance.
    enum class Mode { GRAVITY, RADIUS };
    // Only stored here: neither emission nor the update step depends on it.
    enum class PositionType { FREE, RELATIVE, GROUPED };
    // The three markers are compared for exact equality, so another negative value does not count:
    // a duration of -2 ends after the first emitting step.
    static constexpr float kDurationInfinity = -1;
    static constexpr float kStartSizeEqualToEndSize = -1;
    static constexpr float kStartRadiusEqualToEndRadius = -1;
    // Particles beyond this many are counted in totalParticles but not simulated.
    static constexpr int kMaxSimulatedParticles = 10000;

    // An empty system: no particles, nothing emitted.
    static ParticleSystem* create();
    // Null when the file is missing or not a particle file.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int total);
    const char* kindName() const override { return "ParticleSystem"; }

    // Sets a float property by its name ("emitRate", "life", "startSpinVar", ...); false for an
    // unknown name.
    bool setProperty(const std::string& name, float value);
    // The value of a float property by name (0 for an unknown name).
    float getProperty(const std::string& name) const;

    // Best set before anything is emitted. A living particle has only the fields of its birth mode
    // filled, so one switched from gravity to radius has radius 0 and drops to the origin.
    void setEmitterMode(Mode m) { mode_ = m; }
    Mode getEmitterMode() const { return mode_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    // Negative values become 0. The emission rate is not recalculated, and particles already above
    // a lowered total live on.
    void setTotalParticles(int n) { totalParticles_ = n > 0 ? n : 0; }
    int getTotalParticles() const { return totalParticles_; }
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    // A rate of 0 or less pauses emission and also the elapsed time, so a finite duration does not
    // run out meanwhile.
    void setEmissionRate(float r) { emissionRate_ = r; }
    float getEmissionRate() const { return emissionRate_; }
    void setLife(float v) { life_ = v; }
    float getLife() const { return life_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float getLifeVar() const { return lifeVar_; }
    void setAngle(float v) { angle_ = v; }
    float getAngle() const { return angle_; }
    void setAngleVar(float v) { angleVar_ = v; }
    float getAngleVar() const { return angleVar_; }
    void setStartSize(float v) { startSize_ = v; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    float getStartSizeVar() const { return startSizeVar_; }
    // Pass kStartSizeEqualToEndSize for a constant size; the end variance is then ignored.
    void setEndSize(float v) { endSize_ = v; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    float getEndSizeVar() const { return endSizeVar_; }
    void setStartSpin(float v) { startSpin_ = v; }
    float getStartSpin() const { return startSpin_; }
    void setStartSpinVar(float v) { startSpinVar_ = v; }
    float getStartSpinVar() const { return startSpinVar_; }
    void setEndSpin(float v) { endSpin_ = v; }
    float getEndSpin() const { return endSpin_; }
    void setEndSpinVar(float v) { endSpinVar_ = v; }
    float getEndSpinVar() const { return endSpinVar_; }
    // Acts on living particles from the next step, in gravity mode only.
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    void setSpeed(float v) { speed_ = v; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    float getSpeedVar() const { return speedVar_; }
    void setTangentialAccel(float v) { tangentialAccel_ = v; }
    float getTangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    float getTangentialAccelVar() const { return tangentialAccelVar_; }
    void setRadialAccel(float v) { radialAccel_ = v; }
    float getRadialAccel() const { return radialAccel_; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    float getRadialAccelVar() const { return radialAccelVar_; }
    // Takes effect at birth and in gravity mode only.
    void setRotationIsDir(bool v) { rotationIsDir_ = v; }
    bool getRotationIsDir() const { return rotationIsDir_; }
    void setStartRadius(float v) { startRadius_ = v; }
    float getStartRadius() const { return startRadius_; }
    void setStartRadiusVar(float v) { startRadiusVar_ = v; }
    float getStartRadiusVar() const { return startRadiusVar_; }
    // Pass kStartRadiusEqualToEndRadius to keep each particle at the radius it started with.
    void setEndRadius(float v) { endRadius_ = v; }
    float getEndRadius() const { return endRadius_; }
    void setEndRadiusVar(float v) { endRadiusVar_ = v; }
    float getEndRadiusVar() const { return endRadiusVar_; }
    // In degrees per second; used in radius mode only.
    void setRotatePerSecond(float v) { rotatePerSecond_ = v; }
    float getRotatePerSecond() const { return rotatePerSecond_; }
    void setRotatePerSecondVar(float v) { rotatePerSecondVar_ = v; }
    float getRotatePerSecondVar() const { return rotatePerSecondVar_; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    // Half the size of the birth area: (40, 20) spreads particles over a box 80 wide and 40 high
    // around the source position.
    void setPosVar(const Vec2& v) { posVar_ = v; }
    const Vec2& getPosVar() const { return posVar_; }
    void setSourcePosition(const Vec2& v) { sourcePosition_ = v; }
    const Vec2& getSourcePosition() const { return sourcePosition_; }
    void setTexture(Texture2D* t) { texture_ = t; }
    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendAdditive(bool b) { blendAdditive_ = b; }
    bool isBlendAdditive() const { return blendAdditive_; }
    // An endless system must be stopped first, because removal needs it to be inactive and empty.
    void setAutoRemoveOnFinish(bool b) { autoRemoveOnFinish_ = b; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    // The particle file it came from (full path), or "".
    const std::string& getFile() const { return file_; }

    // Emission runs while active; it stops when the duration has passed.
    bool isActive() const { return active_; }
    void stopSystem();
    void resetSystem();
    // Counts living particles, not the configured total.
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    float getElapsed() const { return elapsed_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // State of one living particle. dir is a velocity in units per second, and the delta fields
    // are changes per second. angle is in radians, rotation in degrees. The accelerations are
    // filled in gravity mode, the radius and angle fields in radius mode.
    struct Particle {
        Vec2 pos, startPos, dir;
        float radialAccel = 0, tangentialAccel = 0;
        float radius = 0, deltaRadius = 0, angle = 0, degreesPerSecond = 0;
        float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0;
        Color4F color, deltaColor;
        float timeToLive = 0;
    };
    // The list changes on every update and its order is not stable, so do not keep references or
    // indexes to particles across frames.
    const std::vector<Particle>& getParticles() const { return particles_; }

  protected:
    ParticleSystem();
    // dir must be empty or end in a slash, as texture names are appended to it directly.
    bool initWithDictionary(const class PlistValue& dict, const std::string& dir);
    static const std::map<std::string, float ParticleSystem::*>& propertyTable();
    void addParticle();
    float random11();

    Mode mode_ = Mode::GRAVITY;
    PositionType positionType_ = PositionType::FREE;
    int totalParticles_ = 0;
    float duration_ = kDurationInfinity, emissionRate_ = 0;
    float life_ = 0, lifeVar_ = 0, angle_ = 0, angleVar_ = 0;
    // The end size defaults to 0, not to the marker, so without a call to setEndSize particles
    // shrink away over their life.
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float radialAccel_ = 0, radialAccelVar_ = 0;
    bool rotationIsDir_ = false;
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = 0, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
    Color4F startColor_{0, 0, 0, 0}, startColorVar_{0, 0, 0, 0}, endColor_{0, 0, 0, 0},
        endColorVar_{0, 0, 0, 0};
    Vec2 posVar_, sourcePosition_;
    RefPtr<Texture2D> texture_;
    bool blendAdditive_ = false, autoRemoveOnFinish_ = false;
    std::string file_;

    // A new system is active from the start, but the default rate of 0 keeps it from emitting.
    bool active_ = true;
    // emitCounter_ holds seconds not yet turned into particles, not a number of particles.
    float elapsed_ = 0, emitCounter_ = 0;
    std::vector<Particle> particles_;
    // The fixed seed gives each new system the same random sequence, so equal settings and equal
    // steps produce equal particles.
    std::minstd_rand rng_{12345};
};

// The built-in systems.
#define ENGINE_PARTICLE_PRESET(Name)                            \
    class Name : public ParticleSystem {                        \
      public:                                                   \
        static Name* create();                                  \
        static Name* createWithTotalParticles(int total);       \
        const char* kindName() const override { return #Name; } \
                                                                \
      protected:                                                \
        Name() = default;                                       \
        void configure(int total);                              \
    };
// Each line declares one preset class, whose methods are defined by the matching macro line in the
// source file. A new preset needs both. The static factories hide those of the base class, so a
// preset class cannot be created from a particle file by its own name.
ENGINE_PARTICLE_PRESET(ParticleFire)
ENGINE_PARTICLE_PRESET(ParticleFireworks)
ENGINE_PARTICLE_PRESET(ParticleSun)
ENGINE_PARTICLE_PRESET(ParticleGalaxy)
ENGINE_PARTICLE_PRESET(ParticleFlower)
ENGINE_PARTICLE_PRESET(ParticleMeteor)
ENGINE_PARTICLE_PRESET(ParticleSpiral)
ENGINE_PARTICLE_PRESET(ParticleExplosion)
ENGINE_PARTICLE_PRESET(ParticleSmoke)
ENGINE_PARTICLE_PRESET(ParticleSnow)
ENGINE_PARTICLE_PRESET(ParticleRain)
#undef ENGINE_PARTICLE_PRESET

}  // namespace engine
