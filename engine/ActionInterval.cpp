#include "engine/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

namespace {
// Tolerance of time comparisons: float durations summed from float frame deltas.
double timeEps(double duration) {
    // The tolerance grows with the duration, as float rounding does: 0.00001 s for 10 s, and never
    // less than 0.000001 s.
    return std::max(1e-6, duration * 1e-6);
}

// The caller does not own the result; it lives on only if something such as a RefPtr retains it.
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}

// Clamps before converting, because eased progress can push a colour or opacity outside the byte
// range, for example to 260 or -3. Rounds to the nearest value, so 127.5 becomes 128.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, v))));
}
}  // namespace

// ---------------------------------------------------------------- ActionInterval

bool ActionInterval::initWithDuration(float d) {
    // NaN, infinite and negative durations become 0, which makes the action finish on its first
    // step.
    duration_ = std::isfinite(d) && d > 0 ? d : 0.0f;
    elapsed_ = 0;
    return true;
}

bool ActionInterval::isDone() const {
    // Without the tolerance, frame times that sum to just under the duration would cost one extra
    // frame. With duration 0 this is true from the start.
    return elapsed_ >= duration_ - timeEps(duration_);
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    // Marks a new run, so an update still on the call stack can tell that its state has been reset
    // underneath it.
    ++runId_;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    if (isDone()) {
        // The last update gets exactly 1, however far the step went past the end, so that actions
        // land on their final values. It also keeps a zero duration away from the division below.
        update(1.0f);
        return;
    }
    double t = elapsed_ / duration_;
    // Progress is clamped here, but an ease between this action and its parts may still leave
    // 0..1.
    update(static_cast<float>(std::max(0.0, std::min(1.0, t))));
}

// ---------------------------------------------------------------- DelayTime

DelayTime* DelayTime::create(float d) {
    // Has no update() of its own here; it only uses up time, for instance inside a Sequence.
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return autoreleased(a);
}
DelayTime* DelayTime::clone() const {
    return create(duration_);
}
DelayTime* DelayTime::reverse() const {
    return create(duration_);
}

// ---------------------------------------------------------------- Sequence

Sequence* Sequence::createWithList(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    // Summed in double, so that many short parts do not build up rounding errors in the start
    // times.
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        // A null ends the list, and entries after it are ignored.
        if (!a) break;
        Slot slot;
        slot.action = a;
        // Time from the start of the sequence to the start of this part. Durations are read here
        // once, so changing a part's duration afterwards would leave the later starts out of step.
        slot.start = total;
        total += a->getDuration();
        s->actions_.push_back(slot);
    }
    s->initWithDuration(static_cast<float>(total));
    return autoreleased(s);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Parts are only marked here. Each is started in update() when its turn comes, so that it
    // reads the node's state as the earlier parts left it.
    for (Slot& s : actions_) s.started = s.finished = false;
}

void Sequence::stop() {
    // Finished parts were already stopped by update(), and parts not yet reached have nothing to
    // stop.
    for (Slot& s : actions_)
        if (s.started && !s.finished) s.action->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const unsigned run = runId();
    Node* target = target_;
    const double total = duration_;
    // Clamped because an eased sequence may receive progress outside 0..1, and there is no part to
    // run there.
    const double now = std::max(0.0f, std::min(1.0f, t)) * total;
    const double eps = timeEps(total);
    // Walks through all parts that the progress has reached, so a long frame still runs the short
    // ones it jumped over, in order. With parts of 1 s and 2 s, t = 0.5 is 1.5 s: the first part
    // gets its final update and the second runs at 0.25.
    for (Slot& s : actions_) {
        if (s.finished) continue;
        // At full progress no part is held back, even if rounding puts its start slightly behind
        // the total.
        if (now + eps < s.start && t < 1) break;
        FiniteTimeAction* a = s.action.get();
        if (!s.started) {
            // Set before the call, so that a stop() made from inside it also stops this part.
            s.started = true;
            a->startWithTarget(target);
            // The part's start caused a new run of this sequence, whose flags must not be touched
            // by the old one.
            if (run != runId()) return;
        }
        double d = a->getDuration();
        if (t >= 1 || now + eps >= s.start + d) {
            // Set before the final update, so a nested update() or stop() does not handle this
            // part a second time.
            s.finished = true;
            // Each part ends with exactly 1. An instant action has its effect here, once, as the
            // finished flag keeps it from being reached again.
            a->update(1.0f);
            if (run != runId()) return;
            a->stop();
            continue;
        }
        // The duration is above 0 here: a part with no length counts as finished as soon as its
        // start is reached.
        a->update(static_cast<float>((now - s.start) / d));
        return;
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> list;
    for (const Slot& s : actions_) {
        FiniteTimeAction* c = s.action->clone();
        // One part that cannot be cloned makes the whole clone fail, instead of giving a sequence
        // with a gap. The clones made so far are left to the autorelease pool.
        if (!c) return nullptr;
        list.push_back(c);
    }
    return createWithList(list);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> list;
    for (const Slot* it = actions_.end(); it != actions_.begin();) {
        FiniteTimeAction* r = (--it)->action->reverse();
        if (!r) return nullptr;
        list.push_back(r);
    }
    return createWithList(list);
}

// ---------------------------------------------------------------- Spawn

Spawn* Spawn::createWithList(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        // As in Sequence, the first null ends the list.
        if (!a) break;
        Slot slot;
        slot.action = a;
        // The spawn lasts as long as its longest part.
        longest = std::max(longest, a->getDuration());
        s->actions_.push_back(slot);
    }
    s->initWithDuration(longest);
    return autoreleased(s);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const unsigned run = runId();
    for (Slot& s : actions_) {
        s.finished = false;
        // All parts start now and so read the same state of the node, unlike the parts of a
        // Sequence.
        s.action->startWithTarget(target);
        if (run != runId()) return;
    }
}

void Spawn::stop() {
    // The longest parts are never marked finished by update(), so they are stopped here, also
    // after a normal end.
    for (Slot& s : actions_)
        if (!s.finished) s.action->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const unsigned run = runId();
    const double total = duration_;
    for (Slot& s : actions_) {
        if (s.finished) continue;
        FiniteTimeAction* a = s.action.get();
        double d = a->getDuration();
        // The tolerance treats parts of practically equal length alike, so each of them receives
        // the unclamped progress.
        if (total > 0 && d >= total - timeEps(total)) {
            // the longest ones follow the progress as it is (eased progress may leave 0..1)
            a->update(t);
            if (run != runId()) return;
            continue;
        }
        // Converts overall progress to the part's own: with a total of 4 s and a part of 2 s, t =
        // 0.25 gives 0.5. A part without length is complete at once.
        double local = d > 0 ? t * total / d : 1.0;
        if (local >= 1 - timeEps(d) || t >= 1) {
            // From now on the part is left alone, so it stays at its end even if eased progress
            // later moves back.
            s.finished = true;
            a->update(1.0f);
            if (run != runId()) return;
            a->stop();
            continue;
        }
        // Short parts are held at 0 or above, whereas the longest ones may follow an ease below
        // it.
        a->update(static_cast<float>(std::max(0.0, local)));
        if (run != runId()) return;
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> list;
    for (const Slot& s : actions_) {
        FiniteTimeAction* c = s.action->clone();
        if (!c) return nullptr;
        list.push_back(c);
    }
    return createWithList(list);
}

Spawn* Spawn::reverse() const {
    // Each reversed part is delayed so that all of them end together, as they started together.
    std::vector<FiniteTimeAction*> list;
    for (const Slot& s : actions_) {
        FiniteTimeAction* r = s.action->reverse();
        if (!r) return nullptr;
        float pad = duration_ - r->getDuration();
        // In a 3 s spawn, a part of 1 s becomes a 2 s delay followed by its reverse, since
        // forwards it had been over after the first second.
        if (pad > 0) r = Sequence::create(DelayTime::create(pad), r);
        list.push_back(r);
    }
    return createWithList(list);
}

// ---------------------------------------------------------------- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat();
    r->inner_ = action;
    r->times_ = times;
    // Multiplied in double before narrowing to float. Zero repeats give duration 0, and the inner
    // action is then never started.
    r->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    return autoreleased(r);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // Starts only the first round; update() starts the following ones.
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round the inner action has already been stopped by update().
    if (completed_ < times_) inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const unsigned run = runId();
    if (times_ == 0) return;
    Node* target = target_;
    // Position counted in rounds: with 3 rounds, t = 0.5 gives 1.5, so one round is complete and
    // the second is half done.
    double pos = std::max(0.0f, std::min(1.0f, t)) * static_cast<double>(times_);
    // The small addition keeps rounding from delaying the end of a round when the position falls
    // just below a whole number. Full progress always means that all rounds are done.
    unsigned reached = t >= 1 ? times_ : std::min<unsigned>(times_, static_cast<unsigned>(pos + 1e-6));
    // Every round that ended since the last update ends with its final update.
    while (completed_ < reached) {
        inner_->update(1.0f);
        if (run != runId()) return;
        // Every round is a complete start, update, stop cycle, so relative actions such as MoveBy
        // continue from where the previous round ended.
        inner_->stop();
        ++completed_;
        // The last round is not followed by another start, which would reset the inner action
        // after its end.
        if (completed_ < times_) {
            inner_->startWithTarget(target);
            if (run != runId()) return;
        }
    }
    // Completed rounds are never taken back; if eased progress falls behind them, the current
    // round is held at 0.
    if (completed_ < times_) inner_->update(static_cast<float>(std::max(0.0, pos - completed_)));
}

Repeat* Repeat::clone() const {
    FiniteTimeAction* c = inner_->clone();
    return c ? create(c, times_) : nullptr;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

// ---------------------------------------------------------------- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    r->inner_ = action;
    // This is the length of one round, not of the whole run.
    r->initWithDuration(action->getDuration());
    return autoreleased(r);
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    const unsigned run = runId();
    Node* target = target_;
    ActionInterval* in = inner_.get();
    // Steps the inner action instead of updating it, so the inner action keeps its own time and
    // the overshoot can be read from it.
    in->step(dt);
    if (run != runId() || !in->isDone()) return;
    double d = in->getDuration();
    // Carrying over the time past the end keeps the rhythm steady. With a 1 s round at 0.9 s, a
    // step of 0.3 s leaves 0.2 s for the next round. The value can be slightly negative, as
    // isDone() allows a tolerance, and the loop below is then skipped.
    double over = static_cast<double>(in->getElapsed()) - d;
    in->startWithTarget(target);
    // An inner action without length runs once per step; without this exit the loop below could
    // not use up the remaining time.
    if (run != runId() || d <= 0) return;
    // Rounds that the step covered completely run each to its end; a huge step skips ahead.
    if (over > 100 * d) over = std::fmod(over, d);
    while (over > 0) {
        in->step(static_cast<float>(over));
        // The usual way out: the remaining time ends inside a round.
        if (run != runId() || !in->isDone()) return;
        over = static_cast<double>(in->getElapsed()) - d;
        in->startWithTarget(target);
        if (run != runId()) return;
    }
}

RepeatForever* RepeatForever::clone() const {
    ActionInterval* c = inner_->clone();
    return c ? create(c) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

// ---------------------------------------------------------------- Speed

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) return nullptr;
    auto* s = new Speed();
    s->inner_ = action;
    // No duration is set here; how long it takes follows from the inner action and the speed.
    s->speed_ = speed;
    return autoreleased(s);
}

bool Speed::isDone() const {
    // The inner action decides, as it is the one that counts time.
    return inner_->isDone();
}
void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}
void Speed::stop() {
    inner_->stop();
    Action::stop();
}
void Speed::step(float dt) {
    // Scales the time, not the progress: at speed 2 a 4 s action takes 2 s, and at speed 0 it
    // stands still.
    inner_->step(dt * speed_);
}
Speed* Speed::clone() const {
    ActionInterval* c = inner_->clone();
    return c ? create(c, speed_) : nullptr;
}
Speed* Speed::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r, speed_) : nullptr;
}

// ---------------------------------------------------------------- MoveBy / MoveTo

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    return autoreleased(a);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // previous_ holds the position this action last set, which update() compares with the node's
    // actual one.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Any difference was caused by something else, so it is added to the start, and several
    // movements of one node add up. If this action put the node at 50 and another moved it to 60,
    // the start shifts by 10 and so does the rest of the path.
    start_ += target_->getPosition() - previous_;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

MoveBy* MoveBy::clone() const {
    // Passes the delta only; a clone takes its start from the node it is later run on.
    return create(duration_, delta_);
}
MoveBy* MoveBy::reverse() const {
    return create(duration_, -delta_);
}

MoveTo* MoveTo::create(float d, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->end_ = position;
    return autoreleased(a);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Kept apart from start_, which shifts when something else moves the node; comparing the two
    // shows whether that has happened.
    origin_ = target->getPosition();
    // Worked out at each start, since the distance depends on where the node is at that moment.
    delta_ = end_ - origin_;
}

void MoveTo::update(float t) {
    if (!target_) return;
    start_ += target_->getPosition() - previous_;
    // Unless something else moved the node meanwhile, the last update lands exactly on the end.
    Vec2 p = t == 1 && start_ == origin_ ? end_ : start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

MoveTo* MoveTo::clone() const {
    // Clones the destination, not the delta, which only fits the current run.
    return create(duration_, end_);
}

// ---------------------------------------------------------------- JumpBy / JumpTo

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    a->height_ = height;
    a->jumps_ = jumps;
    return autoreleased(a);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    start_ += target_->getPosition() - previous_;
    // Position within the current jump, 0..1. The end is set to 0 so that the node lands on the
    // ground line.
    float frac = t == 1 ? 0.0f : std::fmod(t * jumps_, 1.0f);
    // Progress below 0 makes fmod negative, and the parabola would then dip under the ground;
    // adding 1 keeps it in range.
    if (frac < 0) frac += 1;
    // 4 * f * (1 - f) is 0 at both ends of a jump and 1 in the middle. With 2 jumps and height 50,
    // t = 0.25 is the top of the first jump, 50 above the line to the goal.
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    float x = delta_.x * t;
    Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}

JumpBy* JumpBy::clone() const {
    return create(duration_, delta_, height_, jumps_);
}
JumpBy* JumpBy::reverse() const {
    // Only the distance is negated; the height keeps its sign, so the node jumps upwards on the
    // way back too.
    return create(duration_, -delta_, height_, jumps_);
}

JumpTo* JumpTo::create(float d, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    a->initWithDuration(d);
    a->end_ = position;
    a->height_ = height;
    a->jumps_ = jumps;
    return autoreleased(a);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // The base class has stored the start; the distance to the fixed end can only be known now.
    delta_ = end_ - target->getPosition();
}

JumpTo* JumpTo::clone() const {
    return create(duration_, end_, height_, jumps_);
}

// ---------------------------------------------------------------- BezierBy / BezierTo

float BezierBy::bezierAt(float a, float b, float c, float d, float t) {
    // Cubic curve from a to d, with b and c as control values. The four weights always add up to
    // 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

BezierBy* BezierBy::create(float d, const BezierConfig& c) {
    auto* a = new BezierBy();
    a->initWithDuration(d);
    a->config_ = c;
    return autoreleased(a);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    const BezierConfig& c = config_;
    // The curve begins at 0 because the points are offsets from the start position, which is added
    // below.
    float x = bezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t);
    float y = bezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t);
    start_ += target_->getPosition() - previous_;
    Vec2 p = start_ + Vec2(x, y);
    target_->setPosition(p);
    previous_ = p;
}

BezierBy* BezierBy::clone() const {
    return create(duration_, config_);
}

BezierBy* BezierBy::reverse() const {
    // the same curve walked back from its end
    BezierConfig r;
    // The control points swap places, and all are measured from the old end, which is the new
    // start. With points (0, 10), (20, 10) and end (20, 0), the reverse has (0, 10), (-20, 10) and
    // (-20, 0).
    r.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
    r.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
    r.endPosition = -config_.endPosition;
    return create(duration_, r);
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
    auto* a = new BezierTo();
    a->initWithDuration(d);
    // The absolute points are kept separately, because config_ is filled with relative ones at
    // each start.
    a->absolute_ = c;
    return autoreleased(a);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 s = target->getPosition();
    // Turns the points into offsets from the present position, as BezierBy::update() expects them.
    config_.controlPoint_1 = absolute_.controlPoint_1 - s;
    config_.controlPoint_2 = absolute_.controlPoint_2 - s;
    config_.endPosition = absolute_.endPosition - s;
}

BezierTo* BezierTo::clone() const {
    return create(duration_, absolute_);
}

// ---------------------------------------------------------------- cardinal splines

Vec2 CardinalSplineTo::cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3,
                                        float tension, float t) {
    float t2 = t * t, t3 = t2 * t;
    // Tension 0 gives 0.5, the Catmull-Rom spline. Tension 1 gives 0, which removes the outer
    // points' influence and leaves a straight line from p1 to p2.
    float s = (1 - tension) / 2;
    float b1 = s * ((-t3 + (2 * t2)) - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);
    // The weights add up to 1, so moving all points moves the curve with them. At t = 0 only p1
    // counts and at t = 1 only p2, so the path passes through its points.
    return p0 * b1 + p1 * b2 + p2 * b3 + p3 * b4;
}

Vec2 CardinalSplineTo::pathAt(const std::vector<Vec2>& points, float tension, float t) {
    if (points.empty()) return Vec2::ZERO;
    const int n = static_cast<int>(points.size());
    // A single point has no segment, and the division below would be by zero.
    if (n == 1) return points[0];
    // Eased progress outside 0..1 is cut off, since the path has no points to follow there.
    t = std::max(0.0f, std::min(1.0f, t));
    if (t >= 1) return points[n - 1];
    // Every segment takes the same share of the time, whatever its length, so the node moves
    // faster where points lie further apart.
    const float seg = 1.0f / (n - 1);
    // With 5 points, t = 0.6 falls in segment 2 of 0..3, and the progress within it is (0.6 - 0.5)
    // / 0.25 = 0.4. The min() guards against rounding past the last segment.
    int p = std::min(n - 2, static_cast<int>(t / seg));
    float lt = (t - seg * p) / seg;
    // The curve needs a neighbour on each side; beyond the ends the first or last point is used
    // again.
    auto at = [&](int i) { return points[std::max(0, std::min(n - 1, i))]; };
    return cardinalSplineAt(at(p - 1), at(p), at(p + 1), at(p + 2), tension, lt);
}

CardinalSplineTo* CardinalSplineTo::create(float d, const std::vector<Vec2>& points, float tension) {
    auto* a = new CardinalSplineTo();
    a->initWithDuration(d);
    a->points_ = points;
    a->tension_ = tension;
    return autoreleased(a);
}

void CardinalSplineTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Gathers moves made by others during this run, so it must start from zero each time.
    offset_ = Vec2::ZERO;
    previous_ = target->getPosition();
}

void CardinalSplineTo::update(float t) {
    if (!target_ || points_.empty()) return;
    // stacking: a move made by something else shifts the rest of the path
    offset_ += target_->getPosition() - previous_;
    // The points are positions, not offsets, so the node goes to the first point at the beginning,
    // wherever it was.
    placeAt(pathAt(points_, tension_, t) + offset_);
}

void CardinalSplineTo::placeAt(const Vec2& p) {
    target_->setPosition(p);
    // Must record the position actually set, including what CardinalSplineBy adds, or the next
    // update would take that addition for someone else's move.
    previous_ = p;
}

CardinalSplineTo* CardinalSplineTo::clone() const {
    return create(duration_, points_, tension_);
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
    // Absolute points only need the opposite order.
    std::vector<Vec2> r(points_.rbegin(), points_.rend());
    return create(duration_, r, tension_);
}

CardinalSplineBy* CardinalSplineBy::create(float d, const std::vector<Vec2>& points, float tension) {
    auto* a = new CardinalSplineBy();
    a->initWithDuration(d);
    a->points_ = points;
    a->tension_ = tension;
    return autoreleased(a);
}

void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    start_ = target->getPosition();
}

void CardinalSplineBy::placeAt(const Vec2& p) {
    // Here the points are offsets from the start; the base method adds nothing and records the
    // final position.
    CardinalSplineTo::placeAt(start_ + p);
}

CardinalSplineBy* CardinalSplineBy::clone() const {
    return create(duration_, points_, tension_);
}

CardinalSplineBy* CardinalSplineBy::reverse() const {
    // the same path walked back, relative to where the forward path ends
    std::vector<Vec2> r;
    if (!points_.empty()) {
        Vec2 last = points_.back();
        // For (0, 0), (10, 0), (10, 5) this gives (0, 0), (0, -5), (-10, -5), so the path again
        // begins at the node's own position.
        for (auto it = points_.rbegin(); it != points_.rend(); ++it) r.push_back(*it - last);
    }
    return create(duration_, r, tension_);
}

// ---------------------------------------------------------------- scale

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // Sets the goal itself at the end, because start plus delta may miss it by a rounding error.
    if (t == 1) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
        return;
    }
    target_->setScaleX(startX_ + deltaX_ * t);
    target_->setScaleY(startY_ + deltaY_ * t);
}

ScaleTo* ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(d);
    a->factorX_ = sx;
    a->factorY_ = sy;
    return autoreleased(a);
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // The factor applies to the scale at the start: scale 2 with factor 1.5 ends at 3. Running it
    // again multiplies once more.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

ScaleBy* ScaleBy::clone() const {
    return create(duration_, factorX_, factorY_);
}

ScaleBy* ScaleBy::reverse() const {
    // The inverse factor undoes the scaling: 1.5 is followed by 1 / 1.5.
    return create(duration_, 1 / factorX_, 1 / factorY_);
}

// ---------------------------------------------------------------- rotation

RotateTo* RotateTo::create(float d, float angle) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->dstX_ = a->dstY_ = angle;
    // Remembers that one angle was given for both axes, so that update() and clone() can treat
    // them as one rotation.
    a->both_ = true;
    return autoreleased(a);
}

RotateTo* RotateTo::create(float d, float angleX, float angleY) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->dstX_ = angleX;
    a->dstY_ = angleY;
    a->both_ = false;
    return autoreleased(a);
}

namespace {
// Start angle brought into (-360, 360) and the shorter difference to the destination.
void shortestTurn(float from, float to, float& start, float& diff) {
    start = std::fmod(from, 360.0f);
    // Turning from 350 to 10 gives -340, corrected below to 20, so the node turns on past 360
    // instead of going almost all the way back. It ends at 370, the same direction as 10.
    diff = to - start;
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
}
}  // namespace

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The two axes are handled separately, as they may have been turned by different amounts.
    shortestTurn(target->getRotationSkewX(), dstX_, startX_, diffX_);
    shortestTurn(target->getRotationSkewY(), dstY_, startY_, diffY_);
}

void RotateTo::update(float t) {
    if (!target_) return;
    float x = startX_ + diffX_ * t, y = startY_ + diffY_ * t;
    // With equal starts and one destination both axes have the same angle throughout, so one call
    // is enough. A node whose axes differ needs each set by itself, even for a single angle.
    if (both_ && startX_ == startY_) {
        target_->setRotation(x);
    } else {
        target_->setRotationSkewX(x);
        target_->setRotationSkewY(y);
    }
}

RotateTo* RotateTo::clone() const {
    return both_ ? create(duration_, dstX_) : create(duration_, dstX_, dstY_);
}

RotateBy* RotateBy::create(float d, float angle) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    // Taken as given, with no shortening: 720 means two full turns, unlike in RotateTo.
    a->deltaX_ = a->deltaY_ = angle;
    a->both_ = true;
    return autoreleased(a);
}

RotateBy* RotateBy::create(float d, float angleX, float angleY) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    a->deltaX_ = angleX;
    a->deltaY_ = angleY;
    a->both_ = false;
    return autoreleased(a);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getRotationSkewX();
    startY_ = target->getRotationSkewY();
}

void RotateBy::update(float t) {
    if (!target_) return;
    float x = startX_ + deltaX_ * t, y = startY_ + deltaY_ * t;
    if (both_ && startX_ == startY_) {
        target_->setRotation(x);
    } else {
        target_->setRotationSkewX(x);
        target_->setRotationSkewY(y);
    }
}

RotateBy* RotateBy::clone() const {
    return both_ ? create(duration_, deltaX_) : create(duration_, deltaX_, deltaY_);
}

RotateBy* RotateBy::reverse() const {
    // Keeps the form it was created with, so a single angle stays a single rotation.
    return both_ ? create(duration_, -deltaX_) : create(duration_, -deltaX_, -deltaY_);
}

// ---------------------------------------------------------------- skew

SkewTo* SkewTo::create(float d, float sx, float sy) {
    auto* a = new SkewTo();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void SkewTo::update(float t) {
    if (!target_) return;
    // Uses the stored goal at the end to avoid rounding errors.
    target_->setSkewX(t == 1 ? endX_ : startX_ + deltaX_ * t);
    target_->setSkewY(t == 1 ? endY_ : startY_ + deltaY_ * t);
}

SkewTo* SkewTo::clone() const {
    return create(duration_, endX_, endY_);
}

SkewBy* SkewBy::create(float d, float dx, float dy) {
    auto* a = new SkewBy();
    a->initWithDuration(d);
    a->byX_ = dx;
    a->byY_ = dy;
    return autoreleased(a);
}

void SkewBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
    deltaX_ = byX_;
    deltaY_ = byY_;
    // Fills in the same start, delta and end values as SkewTo, whose update() takes the end value
    // at progress 1.
    endX_ = startX_ + byX_;
    endY_ = startY_ + byY_;
}

SkewBy* SkewBy::clone() const {
    return create(duration_, byX_, byY_);
}

SkewBy* SkewBy::reverse() const {
    return create(duration_, -byX_, -byY_);
}

// ---------------------------------------------------------------- opacity

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->to_ = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Fades from the opacity the node has now; FadeIn does not set it to 0 first.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // Computed in float, as the difference is negative when fading out: from 200 to 50, the middle
    // is 125.
    target_->setOpacity(toByte(from_ + (static_cast<float>(to_) - from_) * t));
}

FadeTo* FadeTo::clone() const {
    return create(duration_, to_);
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->initWithDuration(d);
    a->to_ = 255;
    return autoreleased(a);
}
FadeIn* FadeIn::clone() const {
    return create(duration_);
}
FadeTo* FadeIn::reverse() const {
    // Leads to opacity 0, whatever the node had before the fade in.
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->initWithDuration(d);
    a->to_ = 0;
    return autoreleased(a);
}
FadeOut* FadeOut::clone() const {
    return create(duration_);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

// ---------------------------------------------------------------- colour

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(d);
    a->to_ = Color3B(r, g, b);
    return autoreleased(a);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    // Each channel is mixed on its own and clamped, so an overshooting ease cannot wrap a colour
    // round.
    auto mix = [t](uint8_t a, uint8_t b) { return toByte(a + (static_cast<float>(b) - a) * t); };
    target_->setColor(Color3B(mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)));
}

TintTo* TintTo::clone() const {
    return create(duration_, to_);
}

TintBy* TintBy::create(float d, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    a->initWithDuration(d);
    a->dr_ = dr;
    a->dg_ = dg;
    a->db_ = db;
    return autoreleased(a);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    // The change is applied to the starting colour, not to the last result, so clamping does not
    // add up. A channel at 200 with a change of 100 stays at 255 once it gets there.
    auto add = [t](uint8_t a, int16_t d) { return toByte(a + d * t); };
    target_->setColor(Color3B(add(from_.r, dr_), add(from_.g, dg_), add(from_.b, db_)));
}

TintBy* TintBy::clone() const {
    return create(duration_, dr_, dg_, db_);
}

TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts back.
    return create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_),
                  static_cast<int16_t>(-db_));
}

// ---------------------------------------------------------------- Blink

Blink* Blink::create(float d, int times) {
    auto* a = new Blink();
    a->initWithDuration(d);
    // At least one blink, which also keeps the slice in update() from being a division by zero.
    a->times_ = std::max(1, times);
    return autoreleased(a);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Remembered so that a hidden node ends up hidden again.
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // A blink stopped during an off phase would leave the node hidden. This must come before the
    // base call, which clears the target.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setVisible(originalVisible_);
        return;
    }
    // each blink: off for the first half of its slice, on for the second
    float slice = 1.0f / times_;
    // With 2 blinks a slice is 0.5: t = 0.1 is in the hidden quarter, 0.4 is visible, and 0.6 is
    // hidden again.
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2);
}

Blink* Blink::clone() const {
    return create(duration_, times_);
}
Blink* Blink::reverse() const {
    return create(duration_, times_);
}

// ---------------------------------------------------------------- OrbitCamera

OrbitCamera* OrbitCamera::create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* a = new OrbitCamera();
    a->initWithDuration(d);
    a->radius0_ = radius;
    a->deltaRadius_ = deltaRadius;
    a->angleZ0_ = angleZ;
    a->deltaAngleZ_ = deltaAngleZ;
    a->angleX0_ = angleX;
    a->deltaAngleX_ = deltaAngleX;
    a->radius_ = radius;
    a->angleZ_ = angleZ;
    a->angleX_ = angleX;
    return autoreleased(a);
}

void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Starts from the values given at creation, not from the node's present rotation.
    radius_ = radius0_;
    angleZ_ = angleZ0_;
    angleX_ = angleX0_;
}

void OrbitCamera::update(float t) {
    if (!target_) return;
    radius_ = radius0_ + deltaRadius_ * t;
    angleZ_ = angleZ0_ + deltaAngleZ_ * t;
    angleX_ = angleX0_ + deltaAngleX_ * t;
    // The X angle goes in as the first component and the Z angle as the second, with 0 as the last
    // argument.
    target_->setRotation3D(Vec2(angleX_, angleZ_), 0);
}

OrbitCamera* OrbitCamera::clone() const {
    return create(duration_, radius0_, deltaRadius_, angleZ0_, deltaAngleZ_, angleX0_, deltaAngleX_);
}

OrbitCamera* OrbitCamera::reverse() const {
    // Starts where the forward run ends: an angle of 10 with a change of 80 becomes 90 with a
    // change of -80.
    return create(duration_, radius0_ + deltaRadius_, -deltaRadius_, angleZ0_ + deltaAngleZ_, -deltaAngleZ_,
                  angleX0_ + deltaAngleX_, -deltaAngleX_);
}

}  // namespace engine
