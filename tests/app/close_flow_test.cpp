// Every way the launcher ends, step by step, without a window: what each
// request, signal, answer and completion leads to, and what the launcher is
// told to do on the way.
#include "app/close_flow.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using launcher::CloseFlow;
using State = CloseFlow::State;
using Question = CloseFlow::Question;
using Running = CloseFlow::Running;
using Answer = CloseFlow::Answer;
using Facts = CloseFlow::Facts;

// The facts for a step with nothing unsaved; fields not named keep their defaults. The helpers
// below take a Facts by value and return the changed copy, so they can be nested, as in
// at(with(dirty(), &Facts::dialogOpen), 0).
Facts clean(Running running = Running::nothing) { return {.running = running}; }
Facts dirty(Running running = Running::nothing) { return {.running = running, .dirty = true}; }
Facts at(Facts facts, std::uint64_t ms) {
    facts.nowMs = ms;
    return facts;
}
// The pointer to member lets one helper set whichever bool the case is about.
Facts with(Facts facts, bool Facts::*flag) {
    facts.*flag = true;
    return facts;
}

// One event sent to the flow, with the facts that hold at that moment. given matters for answer
// alone, and ok and setup for completed alone; the other kinds leave them at their defaults.
struct Step {
    enum Kind { close, signal, display, answer, committed, completed, settle } kind;
    Facts facts;
    Answer given = Answer::stay;
    bool ok = true;
    bool setup = false;
};

Step close(Facts f) { return {Step::close, f}; }
Step signal(Facts f) { return {Step::signal, f}; }
Step display(Facts f) { return {Step::display, f}; }
Step answer(Answer a, Facts f) { return {Step::answer, f, a}; }
Step committed(Facts f) { return {Step::committed, f}; }
Step completed(bool ok, bool setup, Facts f) { return {Step::completed, f, Answer::stay, ok, setup}; }
Step settle(Facts f) { return {Step::settle, f}; }

// What the launcher was told to do over all the steps.
struct Told {
    // Each flag says whether the order was given at least once; how often and at which step is not
    // recorded.
    bool save = false, cancelSetup = false, keep = false, drop = false, commit = false;
    bool operator==(Told const&) const = default;
};

// Turns the flags into words, so that a failed comparison prints "save keep " against "nothing"
// rather than raw bytes.
std::string describe(Told const& t) {
    std::string s;
    // Spelling out std::pair in the first element gives the list its type; the braced elements
    // after it are converted to that.
    for (auto [on, name] : {std::pair{t.save, "save "},
                            {t.cancelSetup, "cancel-setup "},
                            {t.keep, "keep "},
                            {t.drop, "drop "},
                            {t.commit, "commit "}})
        if (on) s += name;
    return s.empty() ? "nothing" : s;
}

// A case that names no question expects none to be open at the end.
struct Case {
    char const* name;
    std::vector<Step> steps;
    State state;
    Told told;
    Question question = Question::none;
};

// Sends each step to the matching method of the flow and gathers what it asked for. The flow
// carries its state from step to step, but the facts come from the step alone, so a case has to
// state what is unsaved or running each time.
Told run(CloseFlow& flow, std::vector<Step> const& steps) {
    Told told;
    for (Step const& step : steps) {
        CloseFlow::Effects e;
        switch (step.kind) {
        case Step::close:
            e = flow.closeButton(step.facts);
            break;
        case Step::signal:
            e = flow.quitSignal(step.facts);
            break;
        case Step::display:
            e = flow.displayLost(step.facts);
            break;
        case Step::answer:
            e = flow.answer(step.given, step.facts);
            break;
        case Step::committed:
            e = flow.committed(step.facts);
            break;
        case Step::completed:
            e = flow.completion(step.ok, step.setup, step.facts);
            break;
        case Step::settle:
            e = flow.settle(step.facts);
            break;
        }
        // As the launcher does: a kept recovery is reported back at once.
        if (e.keepRecovery) flow.recoveryWritten(true);
        // Combined with "or", so an order from an early step still shows in the result after later
        // steps gave none.
        told.save |= e.startSave;
        told.cancelSetup |= e.cancelSetup;
        told.keep |= e.keepRecovery;
        told.drop |= e.dropRecovery;
        told.commit |= e.commitTyping;
    }
    return told;
}

// Gives the state as text for readable failures. The switch has no default, which lets a compiler
// warn when a new state is missing here; the "?" covers a value outside the enumeration.
char const* name(State s) {
    switch (s) {
    case State::idle:
        return "idle";
    case State::asking:
        return "asking";
    case State::saving:
        return "saving";
    case State::cancellingSetup:
        return "cancellingSetup";
    case State::keepingRecovery:
        return "keepingRecovery";
    case State::ending:
        return "ending";
    }
    return "?";
}

} // namespace

// Runs each case from start to end and checks the final state, the orders given on the way and the
// question left open. An order the case does not list is a failure too, so {} means that the
// launcher was told nothing at all.
TEST(CloseFlow, EveryEndingPath) {
    // With the signal sent at 0, this is the first moment at which the flow ends unanswered: at
    // late - 1 it still asks, at late it ends.
    std::uint64_t const late = CloseFlow::signalAnswerMs;
    // The facts given with a step decide the outcome as much as the event does. After Save and
    // close, a completed save ends the launcher when the facts are clean, but the same completion
    // with dirty facts goes back to idle, as something changed meanwhile. Requests differ in how
    // long they last: a close refused during a save is forgotten, so the later settle stays idle,
    // while a signal is held and acted on by a later settle.
    Case const cases[] = {
        // The close button.
        {"close with nothing unsaved ends", {close(clean())}, State::ending, {}},
        {"close with unsaved changes asks", {close(dirty())}, State::asking, {}, Question::unsavedChanges},
        {"Discard ends, writing nothing", {close(dirty()), answer(Answer::discard, dirty())}, State::ending, {}},
        {"Cancel stays", {close(dirty()), answer(Answer::stay, dirty())}, State::idle, {}},
        {"Save and close ends once the save succeeds",
         {close(dirty()), answer(Answer::saveAndClose, dirty()), settle(dirty(Running::save)),
          completed(true, false, clean())},
         State::ending,
         {.save = true}},
        {"a failed save stays open",
         {close(dirty()), answer(Answer::saveAndClose, dirty()), completed(false, false, dirty())},
         State::idle,
         {.save = true}},
        {"an edit made while the save ran stays open",
         {close(dirty()), answer(Answer::saveAndClose, dirty()), completed(true, false, dirty())},
         State::idle,
         {.save = true}},
        {"close during a save or the game does nothing, then or later",
         {close(dirty(Running::save)), close(dirty(Running::play)), settle(dirty())},
         State::idle,
         {}},
        {"close while a file dialog is open does nothing",
         {close(with(dirty(), &Facts::dialogOpen)), settle(dirty())},
         State::idle,
         {}},
        {"close while typing commits the field first, then asks",
         {close(with(clean(), &Facts::typing)), committed(dirty())},
         State::asking,
         {.commit = true},
         Question::unsavedChanges},
        {"close during setup asks whether to cancel it",
         {close(dirty(Running::setup))},
         State::asking,
         {},
         Question::cancelSetup},
        {"Keep installing stays",
         {close(dirty(Running::setup)), answer(Answer::keepInstalling, dirty(Running::setup))},
         State::idle,
         {}},
        {"a cancelled setup then asks about the unsaved changes",
         {close(dirty(Running::setup)), answer(Answer::cancelSetupAndClose, dirty(Running::setup)),
          settle(dirty(Running::setup)), completed(false, true, dirty())},
         State::asking,
         {.cancelSetup = true},
         Question::unsavedChanges},
        {"a setup the player is already cancelling is not asked about",
         {close(with(clean(Running::setup), &Facts::setupCancelling)), completed(false, true, clean())},
         State::ending,
         {.cancelSetup = true}},
        {"a setup that ends by itself while asked about leaves the launcher open",
         {close(dirty(Running::setup)), settle(dirty()), settle(dirty())},
         State::idle,
         {}},

        // Signals.
        {"a signal with nothing unsaved ends", {signal(clean()), settle(clean())}, State::ending, {}},
        {"a signal keeps the changes at once, then asks",
         {signal(dirty()), settle(dirty())},
         State::asking,
         {.keep = true},
         Question::unsavedChanges},
        {"a second signal ends with the changes kept",
         {signal(dirty()), settle(dirty()), signal(dirty())},
         State::ending,
         {.keep = true}},
        {"no answer within the time ends with the changes kept",
         {signal(at(dirty(), 0)), settle(at(dirty(), 1)), settle(at(dirty(), late - 1))},
         State::asking,
         {.keep = true},
         Question::unsavedChanges},
        {"... and at the deadline it ends",
         {signal(at(dirty(), 0)), settle(at(dirty(), 1)), settle(at(dirty(), late))},
         State::ending,
         {.keep = true}},
        {"an answer drops what a signal kept",
         {signal(dirty()), settle(dirty()), answer(Answer::stay, dirty())},
         State::idle,
         {.keep = true, .drop = true}},
        {"a save after a signal drops what it kept",
         {signal(dirty(Running::save)), settle(dirty(Running::save)), completed(true, false, clean()), settle(clean())},
         State::ending,
         {.keep = true, .drop = true}},
        {"an open file dialog holds a signal, but not past the deadline",
         {signal(at(with(dirty(), &Facts::dialogOpen), 0)), settle(at(with(dirty(), &Facts::dialogOpen), late - 1))},
         State::idle,
         {.keep = true}},
        {"... past it the changes are kept and the launcher ends with the dialog open",
         {signal(at(with(dirty(), &Facts::dialogOpen), 0)), settle(at(with(dirty(), &Facts::dialogOpen), late))},
         State::ending,
         {.keep = true}},
        {"a signal during play leaves the game running and ends",
         {signal(with(dirty(Running::play), &Facts::gameRunsOn))},
         State::ending,
         {.keep = true}},
        {"a signal cancels a setup without asking, then asks about changes",
         {signal(dirty(Running::setup)), settle(dirty(Running::setup)), completed(false, true, dirty()),
          settle(dirty())},
         State::asking,
         {.cancelSetup = true, .keep = true},
         Question::unsavedChanges},
        {"a signal while the setup question is open cancels the setup",
         {close(dirty(Running::setup)), signal(dirty(Running::setup))},
         State::cancellingSetup,
         {.cancelSetup = true, .keep = true}},

        // The display going away: no question can be shown.
        {"a lost display keeps the changes and ends", {display(dirty())}, State::ending, {.keep = true}},
        {"a lost display with nothing unsaved ends", {display(clean())}, State::ending, {}},
        {"a lost display while asking ends with the changes kept",
         {close(dirty()), display(dirty())},
         State::ending,
         {.keep = true}},
        {"a lost display during setup cancels it",
         {display(clean(Running::setup))},
         State::ending,
         {.cancelSetup = true}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new flow for each case, since a deadline or a kept recovery from one case would change
        // the next.
        CloseFlow flow;
        Told const told = run(flow, c.steps);
        EXPECT_STREQ(name(flow.state()), name(c.state));
        EXPECT_EQ(describe(told), describe(c.told));
        EXPECT_EQ(flow.question(), c.question);
    }
}

// Calls the flow directly instead of through run, because the time left is looked at between the
// steps.
TEST(CloseFlow, TheSignalsDeadlineWakesTheLoopAndGoesWithTheAnswer) {
    CloseFlow flow;
    // -1 stands for no deadline, so a loop that sleeps on this value must treat it as having
    // nothing to wait for.
    EXPECT_EQ(flow.msUntilDeadline(0), -1);
    flow.quitSignal(at(dirty(), 1000));
    // Reported by hand here, as run does for the table. The order is signal, recovery written,
    // then settle.
    flow.recoveryWritten(true);
    flow.settle(at(dirty(), 1000));
    // The signal came at 1000, so at 4000 it has used up 3000 of the time allowed.
    EXPECT_EQ(flow.msUntilDeadline(4000), static_cast<int>(CloseFlow::signalAnswerMs) - 3000);
    // Five milliseconds late gives 1, not a negative number, which could be mistaken for the -1
    // that means no deadline.
    EXPECT_EQ(flow.msUntilDeadline(1000 + CloseFlow::signalAnswerMs + 5), 1) << "overdue: at once";
    // Any answer shows that somebody is there, so staying takes away both the deadline and the
    // recovery the signal had kept.
    flow.answer(Answer::stay, dirty());
    EXPECT_EQ(flow.msUntilDeadline(4000), -1);
    EXPECT_FALSE(flow.recoveryKept());
}

// Stops between the order to keep the changes and its result, a state the table never ends in
// because run reports success at once. The flow waits in keepingRecovery until recoveryWritten is
// called, so the caller must report failures as well. With false it still ends, and recoveryKept
// stays false so that nobody takes the changes for kept.
TEST(CloseFlow, AFailedRecoveryStillEnds) {
    CloseFlow flow;
    CloseFlow::Effects const e = flow.displayLost(dirty());
    EXPECT_TRUE(e.keepRecovery);
    EXPECT_EQ(flow.state(), State::keepingRecovery);
    flow.recoveryWritten(false);
    EXPECT_EQ(flow.state(), State::ending);
    EXPECT_FALSE(flow.recoveryKept());
}
