#pragma once
// How the launcher comes to an end. Four things ask it to: the window's close
// button, a termination signal (SIGTERM, SIGINT, a closed terminal), the
// display going away (a logout), and the player's answers to the questions
// these raise. What each may do depends on what runs (a save, the game, a
// setup), on unsaved changes and on an open file dialog. Spread over flags in
// two files, a path that ended without keeping the player's changes went
// unnoticed; here every path is one state and one step, and each is tested
// without a window.
//
// The flow decides; the launcher carries out what it returns (asks, saves,
// cancels, writes or drops the recovery) and reports what happened back.
//
//   idle ──close, dirty──────────────> asking ──"Save and close"──> saving ──ok──> ending
//    │ └─close, setup runs──> asking(cancel setup) ──yes──> cancellingSetup ──┘ (asks if dirty)
//    ├─signal──> (changes kept aside at once) asking ──2nd signal / 10 s──> keepingRecovery ─> ending
//    └─display lost──> (changes kept aside) ending
#include <cstdint>
#include <utility>

namespace launcher {

class CloseFlow {
public:
    enum class State {
        idle,            // nothing asked the launcher to end, or the player chose to stay
        asking,          // a question waits for the player's answer
        saving,          // "Save and close": ends once the save succeeds
        cancellingSetup, // a setup is being stopped so that the launcher can end
        keepingRecovery, // nobody answers: the unsaved changes are kept aside, then the end
        ending,          // the loop ends after this frame
    };
    enum class Question { none, unsavedChanges, cancelSetup };
    enum class Running { nothing, save, play, setup };
    enum class Answer { saveAndClose, discard, stay, cancelSetupAndClose, keepInstalling };

    // What the frame knows when a step runs.
    struct Facts {
        Running running = Running::nothing;
        bool setupCancelling = false; // the player already pressed Cancel setup
        bool gameRunsOn = false;      // the running game can be left running in its own group
        bool dirty = false;
        bool dialogOpen = false; // a file dialog owes its answer to a slot
        bool typing = false;     // a text field's edit has not reached its store yet
        std::uint64_t nowMs = 0;
    };

    // What the launcher must do now.
    struct Effects {
        bool startSave = false;
        bool cancelSetup = false;
        bool keepRecovery = false; // write the unsaved changes aside, replacing what was kept
        bool dropRecovery = false; // the player answered or saved: what was kept goes
        bool commitTyping = false; // end the field's edit, then call committed()

        bool operator==(Effects const&) const = default;
    };

    // How long a signal waits for the player (an answer, a dialog that is
    // still open) before the changes are kept aside and the launcher ends.
    static constexpr std::uint64_t signalAnswerMs = 10000;

    Effects closeButton(Facts const& facts);
    Effects quitSignal(Facts const& facts);
    Effects displayLost(Facts const& facts);
    Effects answer(Answer answer, Facts const& facts);
    // The field's edit ended after closeButton asked for it.
    Effects committed(Facts const& facts);
    // An action's completion was collected; `facts.dirty` is as it left it.
    Effects completion(bool ok, bool setup, Facts const& facts);
    // Once per frame, before drawing: what waits for a save, a setup's
    // cancel, a dialog or the answer's deadline.
    Effects settle(Facts const& facts);
    // The launcher carried out keepRecovery; `written` false when it failed.
    void recoveryWritten(bool written);

    State state() const { return current; }
    Question question() const { return current == State::asking ? asked : Question::none; }
    bool ending() const { return current == State::ending; }
    // A signal waits for an answer or a dialog: the frame loop must wake by then.
    int msUntilDeadline(std::uint64_t nowMs) const;
    bool recoveryKept() const { return kept; }

private:
    Effects closeIfSaved(Facts const& facts);
    Effects keepAndEnd(Facts const& facts);
    void ask(Question question) { current = State::asking, asked = question; }

    State current = State::idle;
    Question asked = Question::none;
    int signals = 0;            // since the player last answered
    std::uint64_t signalAt = 0; // when the first of them came
    bool kept = false;          // a recovery written by this flow waits on disk
    bool closeAfterCommit = false;
};

} // namespace launcher
