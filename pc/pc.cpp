// The machine's start and its one program.
#include "pc/pc.h"

#include <exception>

#include "kit/video_state.h"
#include "pc/clock.h"
#include "pc/display.h"
#include "pc/dos.h"
#include "pc/kit_costs.h"
#include "pc/round_report.h"
#include "pc/run_time_error.h"

void StartPc(HostServices& host, MachineObserver& observer, const PcSetup& setup, const FileOperations& files) {
    ResetVideo();
    pc = PcState{};
    pc.host = &host;
    pc.observer = &observer;
    pc.clockAtStart = setup.clockAtStart;
    pc.commandLine = setup.commandLine;
    pc.folder = setup.folder;
    pc.files = files;
    pc.errorsToStandardError = setup.errorsToStandardError;
    InstallKitCosts();
    SetEndOfRun(setup.untilNs);
}

void StopPc() {
    UninstallKitCosts();
    pc = PcState{};
}

int RunOnPc(void (*entry)()) {
    try {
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
