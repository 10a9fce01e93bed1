#pragma once
// The points at which startup_phases.exe, Halvetor's own start-up run with a
// timing seam, takes the time, shared with bench_startup, which starts it and
// sums up. Each phase runs from its point to the next one.

namespace bench {

enum StartupMark {
    kMarkCreateProcess, // taken by the starter, before CreateProcess
    kMarkCreated,       // taken by the starter, CreateProcess returned
    kMarkMain,          // wWinMain entered
    kMarkFormClass,     // about to create the form's window
    kMarkFormWindow,    // the form's window made, the list box about to be
    kMarkList,          // the list box made, the picker about to be
    kMarkPicker,        // the picker made, formatted and set, the start button about to be
    kMarkButtons,       // the buttons made, the colours about to be chosen
    kMarkColours,       // the colours set, the scale about to be asked
    kMarkDpi,           // laid out for the scale, about to be centred
    kMarkShow,          // showing has reached FormShow
    kMarkRebuilt,       // NaplnCB done, the remembered time about to be read
    kMarkFormShown,     // FormShow returned
    kMarkActivate,      // the window about to be activated
    kMarkPainted,       // the first paint is done
    kMarkReady,         // taken by the starter: window seen visible with the list filled
    kMarkCount
};

// What each phase, from its mark to the next, is made of.
inline const char* const kPhaseNames[kMarkCount - 1] = {
    "CreateProcess",
    "loader, DLLs, runtime until wWinMain",
    "DLL search, COM, common controls, class",
    "form's CreateWindowEx",
    "list box",
    "picker, its format, countdown start",
    "start button, picture buttons",
    "colours",
    "ApplyDpi: fonts, places, pictures, icons",
    "centring, message filter, keys, showing",
    "FormShow: list rebuild (NaplnCB)",
    "FormShow: remembered time (registry)",
    "showing until activation",
    "activation, focus and the first paint",
    "until seen ready (message loop, polling)",
};

} // namespace bench
