// Build-time tool: appends the program archive to the setup program.
//   veltrana_payload_packer <setup program> <archive> <output>

#include "installer/SetupPayload.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: veltrana_payload_packer <setup program> <archive> <output>\n");
        return 2;
    }
    if (!installer::SetupPayload::Append(args.at(1), args.at(2), args.at(3))) {
        std::fprintf(stderr, "veltrana_payload_packer: cannot write %s\n", qPrintable(args.at(3)));
        return 1;
    }
    return 0;
}
