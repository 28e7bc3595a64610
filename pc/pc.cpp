// The machine's start and its one program.
#include "pc/pc.h"

#include <exception>

#include "kit/video_state.h"
#include "pc/clock.h"
#include "pc/display.h"
#include "pc/dos.h"
#include "pc/kit_costs.h"
#include "pc/machine.h"
#include "pc/round_report.h"
#include "pc/run_time_error.h"

constinit thread_local RunningMachine running;

void StartPc(Machine& machine, HostServices& host, MachineObserver& observer, const PcSetup& setup,
             const FileOperations& files) {
    // This comes first because pc() and the kit's clock reach the machine through it.
    running = {&machine, &host, &observer};
    currentCard = PcCard(machine);
    ResetVideo();
    PcState& state = machine.pc;
    state = PcState{};
    state.clockAtStart = setup.clockAtStart;
    state.commandLine = setup.commandLine;
    state.folder = setup.folder;
    state.files = files;
    state.finishTheLastMoment = setup.finishTheLastMoment;
    state.errorsToStandardError = setup.errorsToStandardError;
    // Set after the state is replaced, since a fresh PcState has no end of run.
    SetEndOfRun(setup.untilNs);
}

void SwitchRunningMachine(Machine& machine) {
    running.machine = &machine;
    // The card holds pointers into the machine, so it must change along with it.
    currentCard = PcCard(machine);
}

void StopPc() {
    running = {};
    currentCard = {};
}

int RunOnPc(void (*entry)()) {
    try {
        // Two levels, because MachineFailure itself ends by throwing ProgramEnd, which only the
        // outer handler can take. ProgramEnd is no std::exception, so the program's own end passes
        // the inner handler by.
        try {
            ScanOutRefreshes(0, 0); // the picture and the keys of time 0
            AdvanceClock(0);        // an end at time 0
            entry();
            return 0;
        } catch (const std::exception& failure) {
            MachineFailure(failure.what());
        }
    } catch (const ProgramEnd& end) {
        ReportRoundCut();
        return end.status;
    }
}
