'use strict';
// The wrapper a child runs: sends its output lines to the "_stdio" and
// "_stderr" sockets, serves its control socket, and runs the user script
// with the module `n4z` (outlet, post, getDict, setDict, inlet events).
const net = require('net');
const fs = require('fs');
const path = require('path');
const Module = require('module');
const EventEmitter = require('events');
const { PassThrough } = require('stream');
const frames = require('./frames');

const control = process.env.N4Z_CONTROL;
const scriptIndex = process.argv.indexOf(process.env.N4Z_SCRIPT, 2);
const script = process.env.N4Z_SCRIPT;

// The first line on each output socket is the greeting our host drops.
function outputSocket(target) {
  const socket = net.connect(target);
  socket.on('error', () => {});
  socket.write('n4z ' + process.pid + '\n');
  return socket;
}

const stdout = outputSocket(process.env.N4Z_STDIO);
const stderr = outputSocket(process.env.N4Z_STDERR);
const stdin = new PassThrough();
stdout.on('data', (chunk) => stdin.write(chunk));
Object.defineProperty(process, 'stdin', { value: stdin, configurable: true });
process.stdout.write = (chunk, encoding, cb) => stdout.write(chunk, encoding, cb);
// Our own standard error, a pipe to the manager, gets a copy: it names the
// last error line when it gives up restarting us.
process.stderr.on('error', () => {});
const managerStderr = process.stderr.write.bind(process.stderr);
process.stderr.write = (chunk, encoding, cb) => {
  managerStderr(chunk, typeof encoding === 'string' ? encoding : undefined);
  return stderr.write(chunk, encoding, cb);
};

let host = null; // the control connection of our host
const pending = new Map(); // uid -> { resolve, reject }
const waiting = []; // requests made before our host connected, in order
const n4z = new EventEmitter();

function send(type, payload, resolve, reject) {
  const uid = frames.send(host, type, payload);
  pending.set(uid, { resolve, reject });
}

// A script may post as it loads, before our host has connected: such
// requests wait and go out once it has.
function request(type, payload) {
  return new Promise((resolve, reject) => {
    if (host)
      send(type, payload, resolve, reject);
    else
      waiting.push([type, payload, resolve, reject]);
  });
}

n4z.outlet = (...values) => request('outlet', { value: values.length === 1 ? values[0] : values });
n4z.post = (value, level) => request('post', level ? { value: value, level: level } : { value: value });
n4z.getDict = (name) => request('getDict', { name: name }).then((p) => p.content);
n4z.setDict = (name, content, merge) =>
  request('setDict', { name: name, content: content, merge: merge ? 1 : 0 }).then((p) => p.content);

function answer(message) {
  if (message.type === 'inlet' && message.status === undefined) {
    const p = message.payload || {};
    if ('value' in p)
      n4z.emit('inlet', p.value);
    frames.respond(host, message, frames.SUCCESS, {});
    return;
  }
  const waiter = pending.get(message.uid);
  if (!waiter)
    return;
  pending.delete(message.uid);
  const p = message.payload || {};
  if (message.status === frames.FAILURE)
    waiter.reject(new Error(p.details || 'n4z: request failed'));
  else
    waiter.resolve(p);
}

function fail(e) {
  process.stderr.write(String(e && e.stack ? e.stack : e) + '\n', () => process.exit(1));
}

process.on('uncaughtException', fail);
process.on('unhandledRejection', fail);

// A child never outlives its manager, however the manager ends: its IPC
// channel closes at once, and a changed parent is seen within half a second.
const manager = process.ppid;
if (process.send)
  process.on('disconnect', () => process.exit(0));
setInterval(() => {
  if (process.ppid !== manager)
    process.exit(0);
}, 500).unref();

const resolve = Module._resolveFilename;
Module._resolveFilename = function (name, ...rest) {
  return name === 'n4z' ? 'n4z' : resolve.call(this, name, ...rest);
};
const n4zModule = new Module('n4z');
n4zModule.exports = n4z;
n4zModule.loaded = true;
Module._cache.n4z = n4zModule;

try {
  fs.unlinkSync(control);
} catch (e) {
  // nothing there before
}
const server = net.createServer((socket) => {
  host = socket;
  socket.on('error', () => {});
  socket.on('close', () => {
    if (host === socket)
      host = null;
  });
  frames.reader(socket, answer);
  for (const [type, payload, resolve, reject] of waiting.splice(0))
    send(type, payload, resolve, reject);
});
server.listen(control, () => {
  if (process.send)
    process.send('listening');
  process.argv = [process.argv[0], script].concat(scriptIndex > 0 ? process.argv.slice(scriptIndex + 1) : []);
  require(path.resolve(script));
});
