// The report layouts by class name, as the report catalogue names them.
#include "reports/PreparedReport.h"

std::unique_ptr<PreparedReport> CreateCataloguedLayout(const QString& layout)
{
    Q_UNUSED(layout);
    return nullptr;
}
