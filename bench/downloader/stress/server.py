# The ranking site for the stress run, on 127.0.0.1: "stalled" accepts every request and never answers;
# "nested" answers the open-end page with tags nested 500,000 deep and everything else with 404.
import socket
import sys
import threading

mode, port_file = sys.argv[1], sys.argv[2]
NESTED = b"<html><title>x</title>" + b"<span>" * 500000
held = []


def serve(connection):
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = connection.recv(65536)
        if not chunk:
            return
        request += chunk
    if mode == "stalled":
        held.append(connection)
        return
    path = request.split(b" ")[1]
    body, status = (NESTED, b"200 OK") if path.startswith(b"/r/cxo.php") else (b"", b"404 Not Found")
    connection.sendall(b"HTTP/1.1 " + status + b"\r\nContent-Type: text/html\r\nContent-Length: " +
                       str(len(body)).encode() + b"\r\nConnection: close\r\n\r\n" + body)
    connection.close()


listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(64)
with open(port_file, "w") as out:
    out.write(str(listener.getsockname()[1]))
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
