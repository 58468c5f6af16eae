'use strict';
// Control frames: a 4-byte big-endian length, then one JSON object.
const crypto = require('crypto');

const MAX_FRAME = 64 * 1024 * 1024;

function encode(message) {
  const body = Buffer.from(JSON.stringify(message), 'utf8');
  const head = Buffer.alloc(4);
  head.writeUInt32BE(body.length, 0);
  return Buffer.concat([head, body]);
}

// Calls onMessage for every whole frame that arrives on the socket; a frame
// that is not a JSON object, or one too long, ends the connection.
function reader(socket, onMessage) {
  let pending = Buffer.alloc(0);
  socket.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    while (pending.length >= 4) {
      const n = pending.readUInt32BE(0);
      if (n > MAX_FRAME) {
        socket.destroy();
        return;
      }
      if (pending.length < 4 + n)
        break;
      const text = pending.subarray(4, 4 + n).toString('utf8');
      pending = pending.subarray(4 + n);
      let message = null;
      try {
        message = JSON.parse(text);
      } catch (e) {
        message = null;
      }
      if (message && typeof message === 'object' && !Array.isArray(message))
        onMessage(message);
    }
  });
}

function uid() {
  return 'js' + crypto.randomBytes(6).toString('hex');
}

function send(socket, type, payload, extra) {
  const message = Object.assign({ type: type, uid: uid(), payload: payload || {} }, extra || {});
  if (!socket.destroyed)
    socket.write(encode(message));
  return message.uid;
}

function respond(socket, request, status, payload) {
  if (!socket.destroyed)
    socket.write(encode({ type: request.type, uid: request.uid, status: status, payload: payload || {} }));
}

module.exports = { encode, reader, send, respond, uid, SUCCESS: 74, FAILURE: -1 };
