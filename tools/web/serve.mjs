// serve.mjs -- serves the page's folder on 127.0.0.1 with the types a browser needs for it.
//   node tools/web/serve.mjs [DIR] [PORT]   (DIR: build/web; PORT: 8080, 0 for any free one)
// The tests import serve() and give it replies of their own for a path (a missing or damaged file).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',  // compiled while it downloads only with this type
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

// The page's own policy, sent as a header too: scripts only from here, no eval, wasm allowed.
export const contentSecurityPolicy =
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; " +
  "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'";

// Resolves to { server, url }. `replies` maps a path ("/vestigon.wasm") to { status, body, type }.
export function serve(dir, { port = 0, replies = {} } = {}) {
  const root = resolve(dir);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const headers = { 'Cache-Control': 'no-store', 'Content-Security-Policy': contentSecurityPolicy };
    const reply = replies[path];
    if (reply) {
      response.writeHead(reply.status ?? 200, { ...headers, 'Content-Type': reply.type ?? 'application/octet-stream' });
      response.end(reply.body ?? '');
      return;
    }
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403, headers).end();
      return;
    }
    try {
      const body = await readFile(file);
      const type = types[extname(file)] ?? 'application/octet-stream';
      response.writeHead(200, { ...headers, 'Content-Type': type }).end(body);
    } catch {
      response.writeHead(404, { ...headers, 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => {
      done({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] ?? 'build/web';
  const port = Number(process.argv[3] ?? 8080);
  const { url } = await serve(dir, { port });
  console.log(`Serving ${dir} at ${url} (Ctrl+C stops it)`);
}
