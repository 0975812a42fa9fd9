// What the loopback servers share: the TLS context of the local identity and a listening socket.
#pragma once

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include <memory>
#include <string>

namespace testservers {

std::unique_ptr<boost::asio::ssl::context> localServerContext();
// Opens, binds (reusing the address) and listens; the bound port.
unsigned short listenOn(boost::asio::ip::tcp::acceptor& acceptor, const std::string& address,
                        unsigned short port);

}  // namespace testservers
