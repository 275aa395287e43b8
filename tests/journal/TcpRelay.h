// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A relay between a port of its own on 127.0.0.1 and the test server, on a thread of its own: a network
// that a test can take away (nothing listens on the port, every connection through it is cut at once) and
// give back on the same port.

#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

namespace journal::testing {

class TcpRelay {
public:
    TcpRelay(QString upstreamHost, quint16 upstreamPort)
        : upstreamHost_(std::move(upstreamHost)), upstreamPort_(upstreamPort) {
        thread_.start();
        context_.moveToThread(&thread_);
        open();
    }
    ~TcpRelay() {
        close();
        QMetaObject::invokeMethod(
            &context_, [this] { context_.moveToThread(QThread::currentThread()->thread()); },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    quint16 port() const { return port_; }

    // Listens again, on the port it had.
    void open() {
        bool listening = false;
        QMetaObject::invokeMethod(
            &context_,
            [&] {
                server_ = new QTcpServer(&context_);
                QObject::connect(server_, &QTcpServer::newConnection, &context_, [this] { relayNew(); });
                listening = server_->listen(QHostAddress::LocalHost, port_);
                port_ = server_->serverPort();
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(listening);
    }

    // Nothing listens any more, and every connection through the relay ends.
    void close() {
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                if (server_ != nullptr) {
                    server_->close();
                    delete server_;
                    server_ = nullptr;
                }
                for (const QPointer<QTcpSocket>& socket : sockets_) {
                    if (socket) {
                        socket->abort();
                        socket->deleteLater();
                    }
                }
                sockets_.clear();
            },
            Qt::BlockingQueuedConnection);
    }

private:
    void relayNew() {
        while (QTcpSocket* client = server_->nextPendingConnection()) {
            auto* upstream = new QTcpSocket(&context_);
            client->setParent(&context_);
            sockets_ << client << upstream;
            const auto pipe = [](QTcpSocket* from, QTcpSocket* to) {
                QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
                QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
            };
            pipe(client, upstream);
            pipe(upstream, client);
            // What the client says before the server is connected waits in the client's buffer.
            QObject::connect(upstream, &QTcpSocket::connected, client,
                             [client, upstream] { upstream->write(client->readAll()); });
            upstream->connectToHost(upstreamHost_, upstreamPort_);
        }
    }

    QString upstreamHost_;
    quint16 upstreamPort_;
    quint16 port_ = 0;
    QThread thread_;
    QObject context_;
    QTcpServer* server_ = nullptr;
    QList<QPointer<QTcpSocket>> sockets_;
};

} // namespace journal::testing
