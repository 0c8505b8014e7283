/*
 * Hands the process arguments to Application::run and exits with its result.
 */
#include "shell/application.h"

int main(int argc, char *argv[])
{
    return Application::run(argc, argv);
}
