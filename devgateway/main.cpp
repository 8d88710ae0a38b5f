// orvex-devgateway: runs the development gateway until SIGINT or SIGTERM.

#include <csignal>
#include <iostream>

#include "devgateway/Content.h"
#include "devgateway/DevGateway.h"

// Parses the settings, blocks the stop signals, creates and starts the server, then sleeps until a
// signal leads to Stop. Exit codes tell the outcomes apart: 2 for a bad command line, 1 when the
// server can't be created, 0 after help or a normal stop.
int main(int argc, char** argv) {
    auto commandLine = devgateway::ParseCommandLine(argc, argv);
    if (!commandLine) {
        std::cerr << "orvex-devgateway: " << commandLine.ErrorMessage() << "\n\n" << devgateway::Usage();
        return 2;
    }
    if (commandLine->help) {
        std::cout << devgateway::Usage();
        return 0;
    }

    // Signals are taken by sigwait below; every thread started from here on keeps them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before Create and Start: a thread inherits the mask of its creator, and a signal
    // taken by an unblocked thread would end the process without reaching Stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto server = devgateway::Server::Create(commandLine->settings);
    if (!server) {
        std::cerr << "orvex-devgateway: " << server.ErrorMessage() << "\n";
        return 1;
    }
    (*server)->Start();
    // endl flushes, so a script reading stdout through a pipe sees the origin while main waits.
    std::cout << "listening " << (*server)->Origin() << std::endl;
    std::cerr << "orvex-devgateway: gateway " << (*server)->Origin() << "/gateway/api, content " << (*server)->Origin() << "/content/ from "
              << commandLine->settings.contentDir << ", database " << commandLine->settings.databasePath << std::endl;
    if (auto problem = devgateway::ContentFolderProblem(commandLine->settings.contentDir))
        std::cerr << "orvex-devgateway: warning: " << *problem
                  << ": every content file will answer 404. Generate the sample content with "
                     "`cmake --build BUILD --target orvex_sample_content` (it writes BUILD/content, the default "
                     "folder of a gateway built in BUILD), or pass --content-dir with the folder that holds it"
                  << std::endl;

    int received = 0;
    // A signal that arrived during startup is still pending and returns here at once.
    sigwait(&stopSignals, &received);
    std::cerr << "orvex-devgateway: stopping on signal " << received << std::endl;
    (*server)->Stop();
    return 0;
}
