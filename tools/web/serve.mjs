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

// The page's own Content-Security-Policy (its index.html's), sent as a header too: scripts only
// from here, no eval, wasm allowed. None for a folder without a page.
export async function policyOf(dir) {
  try {
    const html = await readFile(join(dir, 'index.html'), 'utf8');
    return html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)?.[1] ?? null;
  } catch {
    return null;
  }
}

// Resolves to { server, url }. `replies` maps a path ("/vestigon.wasm") to { status, body, type }.
// `initScript(token)`, for a browser whose driver cannot run scripts before the page's own: the
// scripts an HTML document asked for by `test-init=TOKEN` in its address are put first in it.
export async function serve(dir, { port = 0, replies = {}, initScript = null } = {}) {
  const root = resolve(dir);
  const policy = await policyOf(root);
  const server = createServer(async (request, response) => {
    const address = new URL(request.url, 'http://localhost');
    const path = decodeURIComponent(address.pathname);
    const headers = { 'Cache-Control': 'no-store', ...(policy ? { 'Content-Security-Policy': policy } : {}) };
    const search = address.searchParams;
    if (initScript && path === '/test-init.js') {
      response.writeHead(200, { ...headers, 'Content-Type': types['.js'] });
      response.end(initScript(search.get('token')) ?? '');
      return;
    }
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
      let body = await readFile(file);
      const token = search.get('test-init');
      if (initScript && token && extname(file) === '.html') {
        body = body.toString().replace('<head>', `<head><script src="/test-init.js?token=${encodeURIComponent(token)}"></script>`);
      }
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
