// A signed release of `version` on a local HTTPS host: tests/e2e/programs/release_host_server,
// with the test authority and minisign key of the updater's integration tests. `config` is what
// the updater's test seam takes ("test:updater_config": manifestUrl, publicKey, caFile).
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { binaries } from './paths.mjs';
import { JsonLinesProcess } from './json_lines.mjs';

export class ReleaseHost {
  static async start(version) {
    const host = new ReleaseHost();
    host.dir = mkdtempSync(path.join(os.tmpdir(), 'orv-release-'));
    host.process = new JsonLinesProcess('release host', binaries.releaseHost, [host.dir, version], {
      env: { PATH: '/usr/bin:/bin', HOME: host.dir },
    });
    const ready = new Promise((resolve, reject) => {
      host.process.onMessage = (message) => (message.manifestUrl ? resolve(message) : null);
      host.process.exit.then(() => reject(new Error(`release host exited: ${host.process.tail()}`)));
    });
    const { releaseSize, ...config } = await ready;
    Object.assign(host, { config, releaseSize });
    return host;
  }

  async close() {
    await this.process.close();
    rmSync(this.dir, { recursive: true, force: true });
  }
}
