#pragma once

#include "export_run.h"

#include <QElapsedTimer>
#include <QProgressDialog>

namespace korvan::gui {

// What a long export shows: how far it has read, with "Anuluj" (and Escape)
// to stop it. It comes up only once a run has taken half a second, and keeps
// the program's windows drawn and reachable meanwhile, the run going on
// between batches of records on the one thread there is.
class TExportProgressDialog final {
public:
    explicit TExportProgressDialog(QWidget* owner);

    // For ExportRun's options: false once the user has cancelled.
    bool Report(const korvan::TExportProgress& progress);

private:
    QProgressDialog dialog_;
    QElapsedTimer sinceUpdate_;
};

} // namespace korvan::gui
