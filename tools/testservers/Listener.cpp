/*
 * Prepares what a server needs before it can accept: a TLS context filled from localIdentity(),
 * and a bound, listening socket.
 */
#include "tools/testservers/Listener.h"

#include "tools/testservers/Tls.h"

namespace testservers {

namespace net = boost::asio;

std::unique_ptr<net::ssl::context> localServerContext() {
    auto ctx = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
    const TlsIdentity& id = localIdentity();
    ctx->use_certificate_chain(net::buffer(id.certPem));
    ctx->use_private_key(net::buffer(id.keyPem), net::ssl::context::pem);
    return ctx;
}

unsigned short listenOn(net::ip::tcp::acceptor& acceptor, const std::string& address, unsigned short port) {
    net::ip::tcp::endpoint ep(net::ip::make_address(address), port);
    acceptor.open(ep.protocol());
    acceptor.set_option(net::socket_base::reuse_address(true));
    acceptor.bind(ep);
    acceptor.listen();
    // Read back from the socket, because with port 0 the system picks a free port at bind.
    return acceptor.local_endpoint().port();
}

}  // namespace testservers
