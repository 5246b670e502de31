// The texts of the page in both languages. The language switch changes these and the edition of
// the interpreter together; programs, file names and the language's keywords stay as written.
// A text may hold {name} placeholders, filled by format().

export const TEXTS = {
  en: {
    title: 'nuv playground',
    tagline: 'Write a program, press Run, watch it work.',
    run: 'Run',
    runHint: 'Run the program (Ctrl+Enter)',
    stop: 'Stop',
    stopHint: 'Stop the program where it is',
    share: 'Share',
    shareHint: 'Make a link that opens this program',
    examples: 'Examples',
    chooseExample: 'Open an example…',
    examplesOf_en: 'English examples',
    examplesOf_ko: 'Korean examples',
    language: 'Language',
    files: 'Files',
    newFile: 'New file',
    newFileHint: 'Add a module file that the app can load',
    appFile: 'app',
    appFileHint: 'Run starts this file',
    renameHint: 'Double-click to rename',
    closeFile: 'Close {name}',
    confirmClose: 'Close {name}? Its text will be lost.',
    renamePrompt: 'New name for {name}:',
    badFileName:
      'A file name is letters, digits and _, starting with a letter, and ends in .nuv, at most 64 characters in all (for example game.nuv).',
    programRefused:
      'This program was not opened: the name of its app file, {name}, cannot be used. A file name is letters, digits and _, starting with a letter, and ends in .nuv, at most 64 characters in all.',
    filesLeftOut:
      'Some files were left out, because their names cannot be used or are used twice: {names}. A file name is letters, digits and _, starting with a letter, and ends in .nuv, at most 64 characters in all.',
    duplicateFileName: 'There is already a file named {name}.',
    output: 'Output',
    clearOutput: 'Clear',
    clearOutputHint: 'Empty the output pane',
    statusLoading: 'Loading the interpreter…',
    statusReady: 'Ready',
    statusRunning: 'Running…',
    statusStopping: 'Stopping…',
    statusFinished: 'Finished',
    statusFailed: 'Ended with an error',
    statusStopped: 'Stopped',
    emptyOutput: 'Press Run to see what the program prints.',
    cutLine: ' … and {count} more characters, not shown',
    droppedLines: '{count} earlier lines are no longer shown.',
    errorAt: 'Go to line {line} of {file}',
    shareTitle: 'Link to this program',
    shareExplain: 'Anyone who opens this link gets all files of the program.',
    shareRunAtOnce: 'Run the program at once when the link is opened',
    copy: 'Copy',
    copied: 'Copied',
    close: 'Close',
    dismiss: 'Dismiss',
    notIsolated:
      'Programs cannot run here: this page was served without the cross-origin isolation headers that a running program needs (Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy). Serve it with web/serve.sh, or open it from a server that sends them.',
    noWorkers:
      'Programs cannot run in this browser: it lacks Web Workers or shared memory. A current browser is needed.',
    moduleFailed:
      'The nuv interpreter ({file}) could not be loaded: {reason}. Check the connection and press Run to try again.',
    crashed: 'The interpreter stopped working ({reason}). The program was ended; press Run to start again.',
    stopForced:
      'The program did not stop within {seconds} s, so the interpreter was started afresh. Press Run to start again.',
    examplesFailed: 'The examples could not be loaded: {reason}.',
    linkTooLong: 'This address is too long to hold a program ({length} characters; at most {limit}).',
    linkBroken:
      'This address does not hold a program that can be opened ({reason}). Check that the whole link was copied.',
    shareTooLong:
      'This program is too long to share as a link ({length} characters; at most {limit}). Make it shorter, or share the files instead.',
    shareFailed: 'No link could be made: {reason}.',
    startFailed: 'The program could not be started: {reason}.',
  },
  ko: {
    title: 'nuv 놀이터',
    tagline: '프로그램을 쓰고, 실행을 누르고, 움직이는 것을 보세요.',
    run: '실행',
    runHint: '프로그램 실행 (Ctrl+Enter)',
    stop: '멈춤',
    stopHint: '프로그램을 지금 있는 곳에서 멈춥니다',
    share: '공유',
    shareHint: '이 프로그램을 여는 링크를 만듭니다',
    examples: '예제',
    chooseExample: '예제 열기…',
    examplesOf_en: '영어 예제',
    examplesOf_ko: '한국어 예제',
    language: '언어',
    files: '파일',
    newFile: '새 파일',
    newFileHint: 'app 이 불러올 수 있는 모듈 파일을 더합니다',
    appFile: 'app',
    appFileHint: '실행하면 이 파일부터 시작합니다',
    renameHint: '두 번 누르면 이름을 바꿉니다',
    closeFile: '{name} 닫기',
    confirmClose: '{name} 을 닫을까요? 안의 내용은 사라집니다.',
    renamePrompt: '{name} 의 새 이름:',
    badFileName:
      '파일 이름은 영문으로 시작하고 영문, 숫자, _ 만 쓰며 .nuv 로 끝나고, 모두 64자까지입니다 (예: game.nuv).',
    programRefused:
      '이 프로그램은 열지 않았습니다: app 파일의 이름 {name} 은 쓸 수 없습니다. 파일 이름은 영문으로 시작하고 영문, 숫자, _ 만 쓰며 .nuv 로 끝나고, 모두 64자까지입니다.',
    filesLeftOut:
      '이름을 쓸 수 없거나 같은 이름이 또 있어서 빼놓은 파일이 있습니다: {names}. 파일 이름은 영문으로 시작하고 영문, 숫자, _ 만 쓰며 .nuv 로 끝나고, 모두 64자까지입니다.',
    duplicateFileName: '{name} 이라는 파일이 이미 있습니다.',
    output: '출력',
    clearOutput: '지우기',
    clearOutputHint: '출력 창을 비웁니다',
    statusLoading: '인터프리터를 불러오는 중…',
    statusReady: '준비됨',
    statusRunning: '실행 중…',
    statusStopping: '멈추는 중…',
    statusFinished: '끝남',
    statusFailed: '에러로 끝남',
    statusStopped: '멈춤',
    emptyOutput: '실행을 누르면 프로그램이 출력하는 것이 여기에 나옵니다.',
    cutLine: ' … 그리고 보이지 않는 {count}자',
    droppedLines: '앞의 {count}줄은 더 이상 보이지 않습니다.',
    errorAt: '{file} 의 {line} 번째 줄로 가기',
    shareTitle: '이 프로그램의 링크',
    shareExplain: '이 링크를 여는 사람은 프로그램의 모든 파일을 받습니다.',
    shareRunAtOnce: '링크를 열면 바로 실행하기',
    copy: '복사',
    copied: '복사했습니다',
    close: '닫기',
    dismiss: '닫기',
    notIsolated:
      '여기서는 프로그램을 실행할 수 없습니다: 이 페이지는 실행에 필요한 교차 출처 격리 헤더(Cross-Origin-Opener-Policy, Cross-Origin-Embedder-Policy) 없이 제공되었습니다. web/serve.sh 로 열거나, 이 헤더를 보내는 서버에서 여세요.',
    noWorkers:
      '이 브라우저에서는 프로그램을 실행할 수 없습니다: Web Worker 나 공유 메모리가 없습니다. 최신 브라우저가 필요합니다.',
    moduleFailed:
      'nuv 인터프리터({file})를 불러오지 못했습니다: {reason}. 연결을 확인하고 실행을 다시 눌러 보세요.',
    crashed: '인터프리터가 멈췄습니다({reason}). 프로그램을 끝냈습니다. 실행을 누르면 다시 시작합니다.',
    stopForced:
      '프로그램이 {seconds}초 안에 멈추지 않아서 인터프리터를 새로 시작했습니다. 실행을 누르면 다시 시작합니다.',
    examplesFailed: '예제를 불러오지 못했습니다: {reason}.',
    linkTooLong: '이 주소는 프로그램을 담기에 너무 깁니다 ({length}자, 최대 {limit}자).',
    linkBroken: '이 주소에서 프로그램을 열 수 없습니다 ({reason}). 링크 전체가 복사되었는지 확인하세요.',
    shareTooLong:
      '이 프로그램은 링크로 공유하기에 너무 깁니다 ({length}자, 최대 {limit}자). 줄이거나 파일로 나눠 주세요.',
    shareFailed: '링크를 만들지 못했습니다: {reason}.',
    startFailed: '프로그램을 시작하지 못했습니다: {reason}.',
  },
};

export const LANGUAGES = ['en', 'ko'];

// The text of key in lang with its placeholders filled from values.
export function format(lang, key, values = {}) {
  const text = TEXTS[lang][key] ?? TEXTS.en[key] ?? key;
  return text.replace(/\{(\w+)\}/g, (whole, name) => (name in values ? String(values[name]) : whole));
}
