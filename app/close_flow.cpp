#include "close_flow.hpp"

namespace launcher {

namespace {

CloseFlow::Effects both(CloseFlow::Effects a, CloseFlow::Effects const& b) {
    a.startSave |= b.startSave;
    a.cancelSetup |= b.cancelSetup;
    a.keepRecovery |= b.keepRecovery;
    a.dropRecovery |= b.dropRecovery;
    a.commitTyping |= b.commitTyping;
    return a;
}

} // namespace

CloseFlow::Effects CloseFlow::closeButton(Facts const& facts) {
    // Already on the way out, or already asking: the question stands.
    if (current != State::idle) return {};
    // A dialog still owes its answer to a slot that must outlive it.
    if (facts.dialogOpen) return {};
    if (facts.running == Running::setup) {
        // A setup may be cut off, as the player can run it again; pressing
        // Cancel setup already said so.
        if (facts.setupCancelling) {
            current = State::cancellingSetup;
            return {.cancelSetup = true};
        }
        ask(Question::cancelSetup);
        return {};
    }
    // A game or a save is never cut off by the close button.
    if (facts.running != Running::nothing) return {};
    // The field's text reaches its store only when its edit ends; the close
    // rules must see the typed value.
    if (facts.typing) {
        closeAfterCommit = true;
        return {.commitTyping = true};
    }
    return closeIfSaved(facts);
}

CloseFlow::Effects CloseFlow::committed(Facts const& facts) {
    if (!std::exchange(closeAfterCommit, false)) return {};
    if (current != State::idle || facts.running != Running::nothing) return {};
    return closeIfSaved(facts);
}

CloseFlow::Effects CloseFlow::closeIfSaved(Facts const& facts) {
    if (facts.dirty) {
        ask(Question::unsavedChanges);
        return {};
    }
    current = State::ending;
    Effects effects;
    effects.dropRecovery = std::exchange(kept, false);
    return effects;
}

CloseFlow::Effects CloseFlow::quitSignal(Facts const& facts) {
    if (current == State::ending || current == State::keepingRecovery) return {};
    if (signals++ == 0) signalAt = facts.nowMs;
    Effects effects;
    // Written now, not after the question times out: the session may end
    // the launcher harder (a logout takes the display first) before then.
    if (facts.dirty) effects.keepRecovery = true;
    // The game was saved for before it started and the pages are locked
    // while it runs; in its own process group it runs on.
    if (facts.running == Running::play && facts.gameRunsOn) {
        current = State::ending;
        return effects;
    }
    if (facts.running == Running::setup) {
        if (current != State::cancellingSetup) effects.cancelSetup = true;
        current = State::cancellingSetup;
        return effects;
    }
    if (signals >= 2 && current == State::asking && asked == Question::unsavedChanges)
        return both(effects, keepAndEnd(facts));
    return effects;
}

CloseFlow::Effects CloseFlow::displayLost(Facts const& facts) {
    if (current == State::ending) return {};
    // No question can be shown any more: keep what is unsaved and go.
    Effects effects = keepAndEnd(facts);
    if (facts.running == Running::setup && !facts.setupCancelling) effects.cancelSetup = true;
    return effects;
}

CloseFlow::Effects CloseFlow::keepAndEnd(Facts const& facts) {
    if (!facts.dirty) {
        current = State::ending;
        return {.dropRecovery = std::exchange(kept, false)};
    }
    current = State::keepingRecovery;
    return {.keepRecovery = true};
}

void CloseFlow::recoveryWritten(bool written) {
    kept = written || kept;
    if (current == State::keepingRecovery) current = State::ending;
}

CloseFlow::Effects CloseFlow::answer(Answer given, Facts const& facts) {
    (void)facts;
    Effects effects;
    asked = Question::none;
    switch (given) {
    case Answer::saveAndClose:
        effects.startSave = true;
        current = State::saving;
        break;
    case Answer::discard:
        current = State::ending;
        break;
    case Answer::stay:
        current = State::idle;
        break;
    case Answer::cancelSetupAndClose:
        effects.cancelSetup = true;
        current = State::cancellingSetup;
        return effects; // the unsaved changes are asked about once it ends
    case Answer::keepInstalling:
        current = State::idle;
        return effects;
    }
    // An answer about the unsaved changes settles every signal so far; a
    // later one asks again.
    signals = 0;
    effects.dropRecovery = std::exchange(kept, false);
    return effects;
}

CloseFlow::Effects CloseFlow::completion(bool ok, bool setup, Facts const& facts) {
    Effects effects;
    // Saved: nothing is left to recover.
    if (!facts.dirty && kept) {
        effects.dropRecovery = true;
        kept = false;
    }
    if (current == State::saving) {
        // An edit made while the save ran is not in it: stay and show it.
        current = ok && !facts.dirty ? State::ending : State::idle;
        return effects;
    }
    if (current == State::cancellingSetup && setup) {
        current = State::idle;
        // After a signal, settle() asks with the signal's deadline.
        if (signals == 0) return both(effects, closeIfSaved(facts));
    }
    return effects;
}

CloseFlow::Effects CloseFlow::settle(Facts const& facts) {
    // The setup ended on its own while its question was open: the question
    // is moot, and a close asked for during a setup is not acted on later.
    if (current == State::asking && asked == Question::cancelSetup && facts.running != Running::setup) {
        current = State::idle;
        asked = Question::none;
    }
    if (signals == 0 || current == State::ending || current == State::keepingRecovery) return {};
    bool const late = facts.nowMs - signalAt >= signalAnswerMs;
    // A save ends within moments and a cancelled setup within the runner's
    // bound; the signal is settled after them.
    if (facts.running != Running::nothing) return {};
    // A system dialog nobody answers (the session is ending) must not hold
    // the signal: past the deadline the changes are kept and the launcher goes.
    if (facts.dialogOpen) return late ? keepAndEnd(facts) : Effects{};
    if (current == State::cancellingSetup || current == State::saving) current = State::idle;
    if (!facts.dirty) {
        current = State::ending;
        return {.dropRecovery = std::exchange(kept, false)};
    }
    if (current != State::asking) {
        ask(Question::unsavedChanges);
        return {};
    }
    if (signals >= 2 || late) return keepAndEnd(facts);
    return {};
}

int CloseFlow::msUntilDeadline(std::uint64_t nowMs) const {
    if (signals == 0 || current == State::ending) return -1;
    std::uint64_t const due = signalAt + signalAnswerMs;
    return due > nowMs ? static_cast<int>(due - nowMs) : 1;
}

} // namespace launcher
