#pragma once

// Process entry of the client: web engine start-up, the application object, the QML root.
namespace Application {

int run(int argc, char *argv[]);

} // namespace Application
