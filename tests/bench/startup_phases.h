#pragma once
// The points at which startup_phases.exe, a timed copy of Halvetor's start,
// takes the time, shared with bench_startup, which starts it and sums up.
// Each phase runs from its point to the next one.

namespace bench {

enum StartupMark {
    kMarkCreateProcess,   // taken by the starter, before CreateProcess
    kMarkCreated,         // taken by the starter, CreateProcess returned
    kMarkMain,            // wWinMain entered
    kMarkCom,             // the COM apartment made
    kMarkCommonControls,  // InitCommonControlsEx returned
    kMarkFormClass,       // about to create the form's window
    kMarkFormWindow,      // the form's window made, the list box about to be
    kMarkList,            // the list box made, the picker about to be
    kMarkPicker,          // the picker made, formatted and set, the start button about to be
    kMarkButtons,         // the buttons made, the first accessible name about to be set
    kMarkNames,           // both names set
    kMarkDpi,             // the constructor returned (colours, ApplyDpi and the shortcut keys in between)
    kMarkShow,            // ShowWindow has reached FormShow
    kMarkRebuilt,         // NaplnCB done, the remembered time about to be read
    kMarkFormShown,       // FormShow returned
    kMarkActivate,        // the window about to be activated
    kMarkShown,           // ShowWindow returned
    kMarkPainted,         // UpdateWindow returned: the first paint is done
    kMarkReady,           // taken by the starter: window seen visible with the list filled
    kMarkCount
};

// What each phase, from its mark to the next, is made of.
inline const char* const kPhaseNames[kMarkCount - 1] = {
    "CreateProcess",
    "loader, DLLs, runtime until wWinMain",
    "COM apartment (CoInitializeEx)",
    "InitCommonControlsEx",
    "icons, brush, window class",
    "form's CreateWindowEx",
    "list box",
    "picker, its format, countdown start",
    "start button, picture buttons",
    "accessible names (2 controls)",
    "colours, ApplyDpi, shortcut keys",
    "ShowWindow until FormShow",
    "FormShow: list rebuild (NaplnCB)",
    "FormShow: remembered time (registry)",
    "ShowWindow until activation",
    "activation and focus",
    "UpdateWindow (first paint)",
    "until seen ready (message loop, polling)",
};

} // namespace bench
