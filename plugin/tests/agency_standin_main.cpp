// jurn-agency-standin: the tests' stand-in for the certificate-activation and attribute services,
// as a program for the demo. It serves both on one loopback port, prints the port and runs until
// its input ends (or it is stopped).
//
//   jurn-agency-standin <images folder> <card> <Base64 client credential> [attribute path]
//
// The images folder is the generated test PKI and cards (<build>/cardsim-images): the server
// presents the tests' TLS server certificate, accepts clients whose chain ends in the test root and
// verifies challenge signatures with the card's signature certificate (cards/<card>/sign.crt.pem).
#include "AgencyStandIn.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: %s <images folder> <card> <Base64 client credential> [attribute path]\n", argv[0]);
        return 2;
    }
    const std::string images = argv[1];
    JurnTest::AgencyStandInSetup setup;
    setup.tls = {images + "/pki/tls-server.pem", images + "/pki/keys/tls-server.key.pem", images + "/pki/chain.pem"};
    setup.signatureCertificatePem = images + "/cards/" + argv[2] + "/sign.crt.pem";
    setup.credential = argv[3];
    setup.endpoint = argc == 5 ? argv[4] : "/t/eid.torlanda.example/middleware/1.0.0/_postm_service";
    try {
        JurnTest::AgencyStandIn standIn(setup);
        std::printf("port %u\n", static_cast<unsigned>(standIn.Port()));
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
