import { Profiler, act } from 'react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../bridge/fakeBridge';
import { type Mounted, mountRoot, unmountRoot } from '../testing/mount';
import { Shell, type ShellProps } from './Shell';

const nothing = () => undefined;
const props: ShellProps = {
  session: null,
  version: '1.7.22',
  theme: 'light',
  current: 'Dashboard',
  title: 'Dashboard',
  compact: false,
  taskMode: false,
  conditions: { timerEnabled: false, invoicesVisible: false, administrator: false },
  unread: 0,
  trackingState: 'tracking',
  shownStatus: 'tracking',
  statusClass: '',
  statusTooltip: '',
  pickerLocked: false,
  signOutPending: false,
  notices: {
    signOutFailed: false,
    storageUnavailable: null,
    lostAtQuit: null,
    onDismissLost: nothing,
    consentNotice: null,
    consentReviewFailed: false,
    onReviewConsent: nothing,
    permissionNotice: null,
    onDismissPermissions: nothing,
  },
  screen: null,
  screenKey: 'Dashboard',
  onPick: nothing,
  onToggleTracking: nothing,
  onTheme: nothing,
  onSelectWorkspace: async () => undefined,
  onSignOut: nothing,
  onSetUpAccount: nothing,
};

let mounted: Mounted;
beforeEach(async () => {
  installFakeBridge({});
  mounted = await mountRoot();
});
afterEach(() => {
  unmountRoot(mounted);
  vi.restoreAllMocks();
});

// A page built again paints its first screen sooner when the shell's mount renders it once: an
// update in the same commit renders the whole screen a second time before the first paint.
it('the shell renders its first screen once as it mounts', async () => {
  const commits: string[] = [];
  await act(async () =>
    mounted.root.render(
      <Profiler id="shell" onRender={(_id, phase) => commits.push(phase)}>
        <Shell {...props} />
      </Profiler>,
    ),
  );
  expect(commits).toEqual(['mount']);
});
