// Where the harness finds the build, the web folder's packages and the artefact folder.
import { createRequire } from 'node:module';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoDir = path.resolve(here, '../../..');
export const buildDir = path.resolve(process.env.ORV_BUILD_DIR ?? path.join(repoDir, 'build'));
export const webDir = path.resolve(process.env.ORV_WEB_DIR ?? path.join(repoDir, 'web'));
export const chromiumPath = process.env.ORV_CHROMIUM || '/usr/bin/chromium';

export const binaries = {
  orvalune: path.join(buildDir, 'orvalune'),
  fakeService: path.join(buildDir, 'fake_service_server'),
  seedStore: path.join(buildDir, 'seed_store'),
  desktopWindows: path.join(buildDir, 'desktop_windows'),
  releaseHost: path.join(buildDir, 'release_host_server'),
};

// playwright-core is a devDependency of the web interface.
export const requireWeb = createRequire(path.join(webDir, 'package.json'));

export function artefactDir(...sub) {
  const dir = path.join(buildDir, 'test-artifacts', ...sub);
  mkdirSync(dir, { recursive: true });
  return dir;
}
