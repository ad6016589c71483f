#!/usr/bin/env python3
"""Holds COUNT connections that send a request head one byte at a time, each from its own loopback
address (127.0.0.2 on), reconnecting when cut, for SECONDS. Prints how often they were cut."""
import socket, sys, threading, time

count, port, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
stop_at = time.time() + seconds
cuts = [0] * count
HEAD = b"GET /?appid=pelluvia&osname=android&version=5.0 HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 4000

def trickle(i):
    source = "127.0.%d.%d" % (i // 250, 2 + i % 250)
    while time.time() < stop_at:
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=5, source_address=(source, 0))
            for b in HEAD:
                if time.time() >= stop_at:
                    break
                s.send(bytes([b]))
                time.sleep(0.5)
        except OSError:
            pass
        cuts[i] += 1
        try:
            s.close()
        except Exception:
            pass

threads = [threading.Thread(target=trickle, args=(i,), daemon=True) for i in range(count)]
for t in threads:
    t.start()
for t in threads:
    t.join()
print("trickling connections: %d, cut and reopened %d times in %.0f s" % (count, sum(cuts), seconds))
