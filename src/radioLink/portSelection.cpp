#include "portSelection.h"

#include "recorderPort.h"

std::unique_ptr<PortBackend> OpenPort(const PortOptions& options) {
    Q_UNUSED(options);
    return std::make_unique<RecorderPort>();
}
