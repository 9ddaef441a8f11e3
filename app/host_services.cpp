// Platform services of the desktop program. The emulation thread calls them;
// anything that touches a widget is signalled to the window thread, so the
// emulation thread never waits for it (the window thread may be joining it).
#include "app/host_services.h"

#include <QFile>
#include <QFileInfo>

#include "app/audio_output.h"
#include "app/frame_pacer.h"
#include "app/link_dialogs.h"
#include "app/presenter.h"
#include "app/window_signal.h"
#include "door/machine_door.h"
#include "core/platform.h"

void RememberChosenFolder(const QString& filePath) {
    QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    SetDialogFolder(folder.constData());
}

void InstallHostServices() {
    Platform.SetCaption = SignalCaption;
    Platform.PresentFrame = PresentFrame;  // hands the picture to the window thread
    // Between frames: the frame's sound goes to the device before the frame
    // waits until its machine time has passed in real time.
    Platform.FrameEnded = [](bool presented, uint32_t cycles) {
        FeedAudio();
        PaceFrame(presented, cycles);
        CountFrame(presented, cycles);
    };
    Platform.ReportLoadFailure = SignalMessage;
    Platform.ReportSaveProblem = SignalMessage;  // the same message box
    Platform.ReportStateProblem = SignalMessage;
    Platform.ReportPatchRefused = SignalMessage;
    Platform.ShowLoadedFrame = PresentLoadedFrame;
    InstallLinkServices();  // the link cable's exchange; unlinked it answers as no partner
}
