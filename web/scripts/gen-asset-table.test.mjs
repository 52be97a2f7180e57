import { describe, expect, it } from 'vitest';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { contentType, readPolicy, renderTable, scriptHashes } from './gen-asset-table.mjs';

const asset = (path, text) => ({ path, bytes: Buffer.from(text) });
const page = (body) => asset('/index.html', `<!doctype html><html><head>${body}</head></html>`);

describe('scriptHashes', () => {
  it('hashes the one module script the start page loads', () => {
    const assets = [
      page('<script async src="https://tags.example/t.js"></script><script type="module" crossorigin src="/assets/a.js"></script>'),
      asset('/assets/a.js', 'abc'),
    ];
    // SHA-256 of "abc", standard Base64.
    expect(scriptHashes(assets)).toEqual(["'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='"]);
  });

  it.each([
    ['no module script', [page('<script src="/a.js"></script>'), asset('/a.js', '')]],
    ['two module scripts', [page('<script type="module" src="/a.js"></script><script type="module" src="/b.js"></script>')]],
    ['a bundle missing from the folder', [page('<script type="module" src="/gone.js"></script>')]],
    ['no start page', [asset('/a.js', '')]],
  ])('fails the build with %s', (_name, assets) => {
    expect(() => scriptHashes(assets)).toThrow();
  });
});

describe('contentType', () => {
  it.each([
    ['/assets/x.CSS', 'body{}', 'text/css'],
    ['/assets/font.woff2', 'wOF2\x00\x01', 'font/woff2'],
    ['/logo.png', '\x89PNG\r\n\x1a\n....', 'image/png'],
    ['/page', '\n  <!DOCTYPE html><html>', 'text/html'],
    ['/blob.bin', 'plain bytes', 'application/octet-stream'],
    ['/dir.v2/readme', 'text', 'application/octet-stream'],
  ])('%s', (path, text, type) => {
    expect(contentType(path, Buffer.from(text, 'latin1'))).toBe(type);
  });
});

describe('readPolicy', () => {
  const file = (text) => {
    const path = join(mkdtempSync(join(tmpdir(), 'csp-')), 'policy.txt');
    writeFileSync(path, text);
    return path;
  };

  it('takes the one line the build wrote, and nothing without a file', () => {
    expect(readPolicy(file("default-src 'self'\n"))).toBe("default-src 'self'");
    expect(readPolicy(undefined)).toBe('');
  });

  it.each([['two lines', "a\nb"], ['a NUL byte', 'a\0b'], ['a non-ASCII byte', 'caf\u00e9']])('refuses %s', (_n, text) => {
    expect(() => readPolicy(file(text))).toThrow(/not a one-line policy/);
  });

  it('is compiled in as an escaped literal', () => {
    expect(renderTable([], [], `script-src 'self' "x"?`)).toContain(
      'kContentSecurityPolicy = "script-src \'self\' \\042x\\042\\077";',
    );
  });
});
