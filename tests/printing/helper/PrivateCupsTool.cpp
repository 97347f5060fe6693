// The private print system of the tests, for the scripts that run the real program:
//
//   ty_private_cups QUEUE...
//       starts a private cupsd with these queues (each job's PDF goes to the output folder) and
//       prints "socket PATH" and "out PATH"; it keeps running until its standard input closes,
//       then stops the cupsd. Exit 77 (after "SKIP: why") when no private print system can run.

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "printing/PrivateCups.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    printtest::PrivateCups cups;
    if (!cups.Running()) {
        std::printf("SKIP: no private print system: %s\n", qPrintable(cups.Problem()));
        return 77;
    }
    for (const QString& queue : app.arguments().mid(1))
        if (!cups.AddPdfQueue(queue)) {
            std::printf("FAIL: cannot add the queue %s\n", qPrintable(queue));
            return 1;
        }
    std::printf("socket %s\nout %s\n", qPrintable(cups.Socket()), qPrintable(cups.OutputFolder()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
