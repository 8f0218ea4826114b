#include "export_progress.h"

#include "invoice_record.h"

#include <algorithm>
#include <limits>

#include <QLocale>

namespace korvan::gui {

namespace {
constexpr int kShowAfterMs = 500;
// Often enough for a smooth bar and a window that answers at once; each
// update draws and takes the events waiting.
constexpr int kUpdateEveryMs = 40;
constexpr double kBytesPerMegabyte = 1'000'000.0;
} // namespace

TExportProgressDialog::TExportProgressDialog(QWidget* owner) : dialog_(owner) {
    dialog_.setObjectName(QStringLiteral("exportProgress"));
    dialog_.setWindowTitle(QStringLiteral("Eksport"));
    dialog_.setCancelButtonText(QStringLiteral("Anuluj"));
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumDuration(kShowAfterMs);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setLabelText(QStringLiteral("Czytanie faktur…"));
    // Escape and the close box only hide a dialog; here they stop the run,
    // as "Anuluj" does.
    QObject::connect(&dialog_, &QDialog::rejected, &dialog_, &QProgressDialog::cancel);
    dialog_.setValue(0);
    sinceUpdate_.start();
}

bool TExportProgressDialog::Report(const korvan::TExportProgress& progress) {
    if (sinceUpdate_.elapsed() < kUpdateEveryMs) {
        return !dialog_.wasCanceled();
    }
    sinceUpdate_.restart();
    constexpr std::uint64_t kMost = std::numeric_limits<int>::max();
    const int read = static_cast<int>(std::min(progress.recordsRead, kMost));
    if (progress.recordsInFile) {
        const int whole = static_cast<int>(std::min(*progress.recordsInFile, kMost));
        dialog_.setMaximum(std::max(whole, read));
        dialog_.setLabelText(QStringLiteral("Przeczytano %1 z %2 faktur…").arg(read).arg(whole));
    } else {
        // A stream tells nothing of its length: the bar only shows that the run goes on.
        dialog_.setMaximum(0);
        const double megabytes =
            static_cast<double>(progress.recordsRead) * kInvoiceRecordSize / kBytesPerMegabyte;
        dialog_.setLabelText(
            QStringLiteral("Przeczytano %1 MB…").arg(QLocale().toString(megabytes, 'f', 1)));
    }
    // Shows the dialog once the run has taken long enough, and then takes
    // the events waiting: repaints, the screen reader's questions, "Anuluj".
    dialog_.setValue(read);
    return !dialog_.wasCanceled();
}

} // namespace korvan::gui
