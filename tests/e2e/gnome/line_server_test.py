"""The input daemon's requests, sent several in one write as `printf 'keydown a\\nkeyup a\\n' |
socat ...` does, are each done and answered, in order."""
import os
import socket
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from line_server import serve_lines  # noqa: E402


class LineServerTest(unittest.TestCase):
    def exchange(self, chunks, answer):
        ours, theirs = socket.socketpair()
        def serve():
            with theirs:
                serve_lines(theirs, answer)
        server = threading.Thread(target=serve)
        server.start()
        with ours:
            for chunk in chunks:
                ours.sendall(chunk)
            ours.shutdown(socket.SHUT_WR)
            replies = ours.makefile('r').read()
        server.join(10)
        return replies

    def test_every_request_of_one_write_is_done_in_order(self):
        cases = [
            ('two in one write', [b'keydown a\nkeyup a\n'], ['keydown a', 'keyup a']),
            ('a blank line between', [b'keydown a\n\nkeyup a\n'], ['keydown a', 'keyup a']),
            ('one cut across writes', [b'keydown Ret', b'urn\nkeyup Return\nmove 1 2\n'],
             ['keydown Return', 'keyup Return', 'move 1 2']),
            ('a hundred at once', [b''.join(b'click %d\n' % i for i in range(100))],
             ['click %d' % i for i in range(100)]),
        ]
        for name, chunks, expected in cases:
            done = []

            def answer(line):
                if not line.split():
                    return None
                done.append(line.strip())
                return 'ok\n'
            replies = self.exchange(chunks, answer)
            self.assertEqual(done, expected, name)
            self.assertEqual(replies, 'ok\n' * len(expected), name)


if __name__ == '__main__':
    unittest.main()
