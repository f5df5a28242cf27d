"""Requests one a line on a connection, each answered in order: as many as come in one write."""


def serve_lines(connection, answer):
    """Calls answer(line) for each line read, and sends back what it returns (None: nothing).
    Read and written apart: a text stream opened for both drops what it has read ahead once it
    is written to, and with it every request after the first that came in the same write."""
    with connection.makefile('r') as requests:
        for line in requests:
            reply = answer(line)
            if reply is not None:
                connection.sendall(reply.encode())
