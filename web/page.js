// duvo's page: the canvas, the bar under it, the user's pictures in the browser's
// storage, and the input the program polls. Each concern is a module of its own;
// this one starts them in order. Nothing here draws by itself: the program presents.
import { startBringIn } from './bring_in.js';
import { watchPageEnd } from './canvas_copy.js';
import { startClipboard } from './clipboard.js';
import { startLaunchFiles } from './launch_files.js';
import { startOfflineWorker } from './offline_worker_registration.js';
import { startStorageRoom } from './storage_room.js';
import { startKeyboard } from './keyboard.js';
import { startKeyboardField } from './keyboard_field.js';
import { startGamepad } from './gamepad.js';
import { startLayout } from './layout.js';
import { startLoupe } from './loupe.js';
import { startMagnifier } from './magnifier.js';
import { startPointerAids } from './pointer_aids.js';
import { startPointerEvents } from './pointer_events.js';
import { startProgram } from './program.js';
import { startReplayControls } from './replay.js';
import { startRunEnd } from './run_end.js';
import { startSessionList } from './session_list.js';
import { startSheet } from './sheet.js';
import { startShare } from './share.js';
import { startTimelapse } from './timelapse.js';
import { startTwoFingerHint } from './two_finger_hint.js';

startPointerEvents();
startMagnifier();
startLoupe();
startKeyboard();
startKeyboardField();
startGamepad();
startPointerAids();
startLayout();
startSheet();
startBringIn();
// Before the run's end is asked for at a close: the canvas is copied first.
watchPageEnd();
startRunEnd();
startOfflineWorker();
startStorageRoom();
startLaunchFiles();
startClipboard();
startTimelapse();
startShare();
startReplayControls();
startSessionList();
startTwoFingerHint();
startProgram();
