#pragma once

// Process entry of the client: launch arguments, single instance, web engine start-up, the
// application object, the QML root and the main window's presentation.
namespace Application {

int run(int argc, char *argv[]);

} // namespace Application
